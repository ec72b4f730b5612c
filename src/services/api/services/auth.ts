import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiClient } from '../core/apiClient';
import type { ApiRequestOptions } from '../core/createApiClient';

/** The sealed credential record posted to sign in. */
export interface CredentialRecord {
  username: string;
  'key-pair-id': string;
  key: string;
  offset: string;
  certificate: string;
  sign: string;
}

/** `data` of a sign-in or refresh answer, as the interface reads it. */
export interface SessionGrant {
  access_token?: string;
  token?: string;
  refresh_token?: string;
  expires_in?: number;
  user?: { id?: string | number; username?: string };
  user_id?: string | number;
}

const post = <T>(path: string, body?: unknown, options?: ApiRequestOptions) =>
  apiClient.post<ApiEnvelope<T>>(path, body, options);

/** Signs in with a sealed credential record. */
export const loginPreAuth = (record: CredentialRecord, options?: ApiRequestOptions) =>
  post<SessionGrant>('/auth/login/pre-auth', record, options);

/** The same operation under its second name. */
export const authLoginPreAuth = loginPreAuth;

/** Exchanges the refresh token for new tokens, on the refresh channel with the refresh token as bearer. */
export const authRefresh = (refreshToken: string, options?: ApiRequestOptions) =>
  apiClient.refresh.request<ApiEnvelope<SessionGrant>>({
    method: 'POST',
    path: '/auth/refresh',
    body: {},
    options: { ...options, headers: { ...options?.headers, Authorization: `Bearer ${refreshToken}` } },
  });

/**
 * Ends the sign-in session on the back-end (every token of it), with the refresh token as
 * bearer, so that a copied refresh token is worthless after the user signed out.
 */
export const authLogout = (refreshToken: string, options?: ApiRequestOptions) =>
  apiClient.refresh.request<ApiEnvelope<{ signed_out?: boolean }>>({
    method: 'POST',
    path: '/auth/logout',
    body: {},
    options: { ...options, headers: { ...options?.headers, Authorization: `Bearer ${refreshToken}` } },
  });

/** Guest sign-in (not used by any view). */
export const authGuest = (options?: ApiRequestOptions) => post<SessionGrant>('/auth/guest', {}, options);

/** Starts an identity-provider sign-in; `data.authorization_url` is where the page goes next. */
export const oidcStart = (body: Record<string, unknown> = {}, options?: ApiRequestOptions) =>
  post<{ authorization_url?: string }>('/auth/oidc/start', body, options);

/** Completes an identity-provider sign-in with the provider's `code` and `state`. */
export const oidcCallback = (params: { code: string; state: string }, options?: ApiRequestOptions) =>
  post<SessionGrant>('/auth/oidc/callback', params, options);
