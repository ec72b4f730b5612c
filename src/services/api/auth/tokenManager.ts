import { clearUserId, restoreUserIdFromAccessToken } from '../../../store/userStore';
import { safeStorage } from '../../../utils/dom/safeStorage';
import { apiClient } from '../core/apiClient';
import { authRefresh } from '../services/auth';
import { createTokenManager } from './createTokenManager';

/** The interface's one session token manager. */
export const tokenManager = createTokenManager({
  storage: safeStorage,
  authRefresh: (refreshToken) => authRefresh(refreshToken),
  restoreUserId: (accessToken) => void restoreUserIdFromAccessToken(accessToken),
  clearUserId,
});

/** Restores the stored session, registers the token provider and refresher with the service client, starts refreshing. */
export function init(): void {
  tokenManager.connect(apiClient);
  tokenManager.init();
}

/** Completes when the start-up check of the stored session is over (at once if `init` never ran). */
export const whenSessionReady = (): Promise<void> => tokenManager.whenSessionReady();

/** True when an access token is held whose expiry is known and still ahead. */
export const hasValidSession = (): boolean => tokenManager.hasValidSession();

/** The current access token, or null. */
export const getAccessToken = (): string | null => tokenManager.getAccessToken();

/** Takes over new tokens (sign-in). */
export const setTokens = (accessToken: string, refreshToken: string | null, expiresInSeconds?: number | null): void =>
  tokenManager.setTokens(accessToken, refreshToken, expiresInSeconds);

/** Refreshes the access token now; concurrent callers share one refresh. */
export const refreshAccessToken = (): Promise<string | null> => tokenManager.refreshAccessToken();

/** Forgets the session. */
export const clear = (): void => tokenManager.clear();

export { RefreshSessionInvalidError } from './refreshSessionInvalidError';
