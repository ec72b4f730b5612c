import { createEpochCache } from '../../../utils/createEpochCache';
import { isApiSuccess } from '../core/apiEnvelope';
import { ApiHttpError } from '../core/apiHttpError';
import { jwtExpiryMs } from '../../../utils/auth/jwt';
import { RefreshSessionInvalidError } from './refreshSessionInvalidError';

/** Refresh this long before expiry; a token expiring within it counts as due. */
export const REFRESH_LEAD_MS = 60_000;
/** Waits between the four attempts of one refresh. */
export const REFRESH_BACKOFF_MS: readonly number[] = [500, 1000, 2000];
/** Wait before retrying after a refresh failed for a passing reason. */
export const TRANSIENT_RETRY_DELAY_MS = 30_000;
/** Consecutive transient retries before the manager stops retrying on its own. */
export const TRANSIENT_RETRY_LIMIT = 8;
/** Upper bound of any timer delay (the platform's limit). */
export const MAX_TIMER_DELAY_MS = 2_147_483_647;
/** Expiry assumed when neither the sign-in answer nor the token tells one. */
export const DEFAULT_LIFETIME_MS = 3_600_000;
/**
 * Shortest wait before a planned refresh. Without it a token that is already due (a very
 * short lifetime, or a clock running ahead of the server's) would be refreshed again at once,
 * forever; requests in between still renew the session through their 401 answers.
 */
export const MIN_REFRESH_DELAY_MS = 10_000;

/** The local-storage keys of the session. */
export const SESSION_STORAGE_KEYS = {
  accessToken: 'navora.auth.accessToken',
  refreshToken: 'navora.auth.refreshToken',
  expiresAt: 'navora.auth.expiresAt',
  /** When a session was last ended in any window (ms since 1970); keeps other windows from writing it back. */
  signedOutAt: 'navora.auth.signedOutAt',
} as const;

/** The guarded storage the manager keeps the session in. */
export interface SessionStorage {
  read: (key: string) => string | null;
  write: (key: string, value: string) => void;
  remove: (key: string) => void;
  usable: () => boolean;
}

/** What a token manager needs from outside; tests pass fakes. */
export interface TokenManagerDeps {
  storage: SessionStorage;
  /** POST "/auth/refresh" with the refresh token as bearer; resolves with the envelope. */
  authRefresh: (refreshToken: string) => Promise<unknown>;
  /** Called with the access token whenever tokens are taken over, to restore the user id. */
  restoreUserId: (accessToken: string) => void;
  clearUserId: () => void;
  now?: () => number;
  /** The page whose visibility is followed; null without a page. */
  document?: Document | null;
}

/** The session token manager. */
export interface TokenManager {
  init: () => void;
  whenSessionReady: () => Promise<void>;
  hasValidSession: () => boolean;
  getAccessToken: () => string | null;
  getRefreshToken: () => string | null;
  setTokens: (accessToken: string, refreshToken: string | null, expiresInSeconds?: number | null) => void;
  /** Refreshes now; concurrent callers share one refresh. Resolves with the new access token, or null when the session was cleared meanwhile. */
  refreshAccessToken: () => Promise<string | null>;
  clear: () => void;
  /**
   * The routine run when the manager itself finds the session over (refresh token rejected by
   * a planned refresh or the start-up check, or a sign-out in another window): the session
   * logout, so that the interface returns to the sign-in gate instead of staying without a token.
   */
  setSessionEndedHandler: (handler: (() => void) | null) => void;
  /** Hands the token provider and refresher to the service client. */
  connect: (client: {
    setAccessTokenProvider: (provider: () => string | null) => void;
    setTokenRefresher: (refresher: () => Promise<string | null>) => void;
  }) => void;
}

function finiteNumber(text: string | null): number | null {
  if (text === null || text.trim() === '') return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

function text(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Builds a token manager; the interface has one (`tokenManager`). */
export function createTokenManager(deps: TokenManagerDeps): TokenManager {
  const { storage } = deps;
  const now = deps.now ?? Date.now;
  const page = deps.document === undefined ? (typeof document === 'undefined' ? null : document) : deps.document;

  let accessToken: string | null = null;
  let refreshToken: string | null = null;
  let expiresAt: number | null = null;
  let refreshTimer: ReturnType<typeof setTimeout> | null = null;
  let refreshInFlight: Promise<string | null> | null = null;
  let visibilityHandler: (() => void) | null = null;
  let sessionReadyPromise: Promise<void> | null = null;
  let storageWritable: boolean | null = null;
  const sessionEpoch = createEpochCache();
  let transientRetryCount = 0;
  /** When this window took over the session it holds; a sign-out elsewhere after it ends it. */
  let sessionTakenAt = 0;
  let sessionEndedHandler: (() => void) | null = null;

  const isStorageWritable = () => (storageWritable ??= storage.usable());

  const effectiveExpiry = (token: string | null, stored: number | null): number | null =>
    token === null ? null : (jwtExpiryMs(token) ?? stored);

  function cancelTimer(): void {
    if (refreshTimer !== null) clearTimeout(refreshTimer);
    refreshTimer = null;
  }

  function startTimer(delayMs: number): void {
    cancelTimer();
    const timer = setTimeout(() => {
      // Forget the handle first: a transient retry is planned only while no timer is pending.
      if (refreshTimer === timer) refreshTimer = null;
      void scheduledRefresh();
    }, delayMs);
    refreshTimer = timer;
  }

  function writeMemoryToStorage(): void {
    if (accessToken === null) return;
    storage.write(SESSION_STORAGE_KEYS.accessToken, accessToken);
    if (refreshToken) storage.write(SESSION_STORAGE_KEYS.refreshToken, refreshToken);
    else storage.remove(SESSION_STORAGE_KEYS.refreshToken);
    const expiry = effectiveExpiry(accessToken, expiresAt);
    if (expiry !== null) storage.write(SESSION_STORAGE_KEYS.expiresAt, String(expiry));
  }

  function planRefresh(): void {
    cancelTimer();
    const expiry = effectiveExpiry(accessToken, expiresAt);
    if (accessToken === null || !refreshToken || expiry === null) return;
    const delay = Math.min(Math.max(expiry - REFRESH_LEAD_MS - now(), MIN_REFRESH_DELAY_MS), MAX_TIMER_DELAY_MS);
    startTimer(delay);
  }

  function planTransientRetry(): void {
    if (accessToken === null || !refreshToken || refreshTimer !== null) return;
    if (transientRetryCount >= TRANSIENT_RETRY_LIMIT) return;
    transientRetryCount += 1;
    startTimer(TRANSIENT_RETRY_DELAY_MS);
  }

  function clear(): void {
    sessionEpoch.invalidate();
    accessToken = null;
    refreshToken = null;
    expiresAt = null;
    transientRetryCount = 0;
    storage.remove(SESSION_STORAGE_KEYS.accessToken);
    storage.remove(SESSION_STORAGE_KEYS.refreshToken);
    storage.remove(SESSION_STORAGE_KEYS.expiresAt);
    storage.write(SESSION_STORAGE_KEYS.signedOutAt, String(now()));
    deps.clearUserId();
    refreshInFlight = null;
    cancelTimer();
  }

  /** The session is over by the manager's own finding: the logout routine takes the interface back to sign-in. */
  function endSession(): void {
    if (sessionEndedHandler) sessionEndedHandler();
    else clear();
  }

  /** Takes over new tokens; `newSession` is false for a refresh of the session already held. */
  function takeTokens(access: string, refresh: string | null, expiresInSeconds: number | null | undefined, newSession: boolean): void {
    accessToken = access;
    refreshToken = refresh || null;
    transientRetryCount = 0;
    if (newSession) sessionTakenAt = now();
    const claimed = jwtExpiryMs(access);
    if (typeof expiresInSeconds === 'number' && Number.isFinite(expiresInSeconds)) expiresAt = now() + expiresInSeconds * 1000;
    else expiresAt = claimed ?? now() + DEFAULT_LIFETIME_MS;
    storage.write(SESSION_STORAGE_KEYS.accessToken, access);
    if (refreshToken) storage.write(SESSION_STORAGE_KEYS.refreshToken, refreshToken);
    else storage.remove(SESSION_STORAGE_KEYS.refreshToken);
    storage.write(SESSION_STORAGE_KEYS.expiresAt, String(expiresAt));
    deps.restoreUserId(access);
    planRefresh();
  }

  /** True when another window ended a session after this window took over the one it holds. */
  function endedElsewhere(): boolean {
    if (accessToken === null || !isStorageWritable()) return false;
    const signedOutAt = finiteNumber(storage.read(SESSION_STORAGE_KEYS.signedOutAt));
    return signedOutAt !== null && signedOutAt > sessionTakenAt;
  }

  /**
   * Takes over what another window (or an earlier run) left in storage, keeping whichever session
   * is newer. Returns true when it found the session signed out elsewhere and ended it here.
   */
  function loadFromStorage(): boolean {
    if (!isStorageWritable()) return false;
    const storedAccess = storage.read(SESSION_STORAGE_KEYS.accessToken);
    const storedRefresh = storage.read(SESSION_STORAGE_KEYS.refreshToken);
    const storedExpiresAt = finiteNumber(storage.read(SESSION_STORAGE_KEYS.expiresAt));
    // Writing back a session that another window has ended would sign the user in again there.
    const ended = endedElsewhere();

    if (!storedAccess) {
      if (ended) {
        endSession();
        return true;
      }
      if (accessToken === null) deps.clearUserId();
      else writeMemoryToStorage();
      return false;
    }
    const memoryExpiry = effectiveExpiry(accessToken, expiresAt);
    const storedExpiry = effectiveExpiry(storedAccess, storedExpiresAt);
    if (accessToken !== null && !ended && memoryExpiry !== null && (storedExpiry === null || memoryExpiry > storedExpiry)) {
      writeMemoryToStorage();
      return false;
    }
    const changed = storedAccess !== accessToken;
    accessToken = storedAccess;
    refreshToken = storedRefresh || null;
    expiresAt = storedExpiresAt;
    sessionTakenAt = now();
    deps.restoreUserId(storedAccess);
    if (storedExpiry !== null && storedExpiry !== storedExpiresAt) {
      expiresAt = storedExpiry;
      storage.write(SESSION_STORAGE_KEYS.expiresAt, String(storedExpiry));
    }
    if (changed) planRefresh();
    return false;
  }

  async function refreshOnce(): Promise<string | null> {
    // Another window may hold a newer session (its refresh rotated the token) or have ended it;
    // an ended session is already logged out here, and must not be reported as rejected as well.
    if (loadFromStorage()) return null;
    const token = refreshToken;
    if (!token) throw new RefreshSessionInvalidError('no refresh token');
    const epoch = sessionEpoch.current();
    for (let attempt = 0; ; attempt += 1) {
      try {
        const envelope = await deps.authRefresh(token);
        if (!sessionEpoch.isCurrent(epoch)) return null;
        if (endedElsewhere()) {
          endSession();
          return null;
        }
        if (!isApiSuccess(envelope)) {
          const failed = envelope as { code?: unknown; message?: unknown } | null;
          const message = text(failed?.message);
          if (failed?.code === 401 || failed?.code === 403) throw new RefreshSessionInvalidError(message ?? 'refresh rejected');
          throw new Error(message ?? 'refresh failed');
        }
        const data = (envelope.data ?? {}) as Record<string, unknown>;
        const access = text(data.access_token) ?? text(data.token);
        if (!access) throw new Error('refresh response missing access token');
        const expiresIn = typeof data.expires_in === 'number' ? data.expires_in : null;
        takeTokens(access, text(data.refresh_token) ?? token, expiresIn, false);
        return access;
      } catch (error) {
        if (!sessionEpoch.isCurrent(epoch)) return null;
        if (error instanceof RefreshSessionInvalidError) throw error;
        if (error instanceof ApiHttpError && (error.status === 401 || error.status === 403)) {
          throw new RefreshSessionInvalidError(error.message, { cause: error });
        }
        const backoff = REFRESH_BACKOFF_MS[attempt];
        if (backoff === undefined) throw error;
        await sleep(backoff);
        if (!sessionEpoch.isCurrent(epoch)) return null;
      }
    }
  }

  function refreshAccessToken(): Promise<string | null> {
    if (refreshInFlight) return refreshInFlight;
    const running: Promise<string | null> = refreshOnce().finally(() => {
      if (refreshInFlight === running) refreshInFlight = null;
    });
    refreshInFlight = running;
    return running;
  }

  async function scheduledRefresh(): Promise<void> {
    try {
      await refreshAccessToken();
      transientRetryCount = 0;
    } catch (error) {
      if (error instanceof RefreshSessionInvalidError) endSession();
      else planTransientRetry();
    }
  }

  async function startupCheck(): Promise<void> {
    if (accessToken === null) return;
    const expiry = effectiveExpiry(accessToken, expiresAt);
    if (expiry === null || expiry - now() >= REFRESH_LEAD_MS) return;
    if (!refreshToken) {
      endSession();
      return;
    }
    try {
      await refreshAccessToken();
    } catch (error) {
      if (error instanceof RefreshSessionInvalidError) endSession();
    }
  }

  return {
    init() {
      if (sessionReadyPromise) return;
      loadFromStorage();
      planRefresh();
      if (page && !visibilityHandler) {
        visibilityHandler = () => {
          if (page.visibilityState !== 'visible') return;
          loadFromStorage();
          void startupCheck();
        };
        page.addEventListener('visibilitychange', visibilityHandler);
      }
      sessionReadyPromise = startupCheck().catch(() => {});
    },
    whenSessionReady: () => sessionReadyPromise ?? Promise.resolve(),
    hasValidSession() {
      const expiry = effectiveExpiry(accessToken, expiresAt);
      return accessToken !== null && expiry !== null && expiry > now();
    },
    getAccessToken: () => accessToken,
    getRefreshToken: () => refreshToken,
    setTokens: (access, refresh, expiresInSeconds) => takeTokens(access, refresh, expiresInSeconds, true),
    refreshAccessToken,
    clear,
    setSessionEndedHandler(handler) {
      sessionEndedHandler = handler;
    },
    connect(client) {
      client.setAccessTokenProvider(() => accessToken);
      client.setTokenRefresher(refreshAccessToken);
    },
  };
}
