import type { ApiEnvelope } from '../services/api/core/apiEnvelope';
import { apiGet, apiPost } from '../services/api/core/apiClient';
import type { ApiRequestOptions } from '../services/api/core/createApiClient';
import { pathSegment } from '../services/api/services/pathSegment';
import type { AirportCacheStatus, CachedAirport, FetchTask, NewProviderToken, ProviderToken } from './adminTypes';

// The chart cache administration's operations; each resolves with the envelope, which the
// caller tests with isApiSuccess before using `data`.

const CACHE = '/charts/jeppesen/cache';
const TOKENS = `${CACHE}/auth/tokens`;

type Id = string | number;
const get = <T>(path: string, options?: ApiRequestOptions) => apiGet<ApiEnvelope<T>>(path, undefined, options);
const post = <T>(path: string, body?: unknown, options?: ApiRequestOptions) => apiPost<ApiEnvelope<T>>(path, body, options);

/** The airports that have charts in the cache. */
export const getCachedAirports = (options?: ApiRequestOptions) => get<{ airports: CachedAirport[] }>(`${CACHE}/airports`, options);

/** One airport's cache summary and charts. */
export const getAirportCacheStatus = (icao: string, options?: ApiRequestOptions) =>
  get<AirportCacheStatus>(`${CACHE}/airports/${pathSegment(icao)}`, options);

/** Starts filling one airport's charts. */
export const startFetchTask = (icao: string, options?: ApiRequestOptions) => post<FetchTask>(`${CACHE}/fetch/${pathSegment(icao)}`, undefined, options);

/** Starts filling several airports, one task each. */
export const startBatchFetchTask = (icaos: readonly string[], options?: ApiRequestOptions) =>
  post<{ tasks: FetchTask[] }>(`${CACHE}/fetch/batch`, { icaos }, options);

/** A fetch task's progress. */
export const getFetchTaskStatus = (taskId: string, options?: ApiRequestOptions) => get<FetchTask>(`${CACHE}/task/${pathSegment(taskId)}`, options);

/** Every provider access token. */
export const listNaviSDKAuthTokens = (options?: ApiRequestOptions) => get<{ tokens: ProviderToken[] }>(TOKENS, options);

/** Adds a provider access token; with `effective` it replaces the one in effect at once. */
export const createNaviSDKAuthToken = (token: NewProviderToken, effective?: boolean, options?: ApiRequestOptions) =>
  post<ProviderToken>(effective === undefined ? TOKENS : `${TOKENS}?effective=${String(effective)}`, token, options);

/** The provider access token in effect. */
export const getEffectiveNaviSDKAuthToken = (options?: ApiRequestOptions) => get<ProviderToken>(`${TOKENS}/effective`, options);

/** One provider access token. */
export const getNaviSDKAuthToken = (pkId: Id, options?: ApiRequestOptions) => get<ProviderToken>(`${TOKENS}/${pathSegment(pkId)}`, options);

/** Puts a provider access token into effect. */
export const activateNaviSDKAuthToken = (pkId: Id, options?: ApiRequestOptions) =>
  post<null>(`${TOKENS}/${pathSegment(pkId)}/activate`, undefined, options);

/** Deletes a provider access token. */
export const deleteNaviSDKAuthToken = (pkId: Id, options?: ApiRequestOptions) => post<null>(`${TOKENS}/${pathSegment(pkId)}/delete`, undefined, options);
