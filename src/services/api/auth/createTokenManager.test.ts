import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiHttpError } from '../core/apiHttpError';
import { createTokenManager, SESSION_STORAGE_KEYS, type SessionStorage, type TokenManager } from './createTokenManager';
import { RefreshSessionInvalidError } from './refreshSessionInvalidError';

const T0 = Date.UTC(2026, 9, 25, 8, 0, 0);
const SECOND = 1000;

/** A JWT with the given claims (not signed: the manager only reads the payload). */
function createJwt(claims: Record<string, unknown>): string {
  const part = (value: object) => btoa(JSON.stringify(value)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  return `${part({ alg: 'HS256', typ: 'JWT' })}.${part(claims)}.signature`;
}

/** Local storage shared by the windows of one browser. */
function createStorage(): SessionStorage & { entries: Map<string, string> } {
  const entries = new Map<string, string>();
  return {
    entries,
    read: (key) => entries.get(key) ?? null,
    write: (key, value) => void entries.set(key, value),
    remove: (key) => void entries.delete(key),
    usable: () => true,
  };
}

const grant = (access: string, extra: Record<string, unknown> = {}) => ({ code: 200, message: 'ok', data: { access_token: access, ...extra } });

interface Window {
  manager: TokenManager;
  authRefresh: ReturnType<typeof vi.fn>;
  sessionEnded: ReturnType<typeof vi.fn>;
  page: EventTarget & { visibilityState: string };
}

/** One window's token manager over `storage`; refreshes answer with `answers` in turn (the last repeats). */
function createWindow(storage: SessionStorage, answers: (() => Promise<unknown>)[] = []): Window {
  const page = Object.assign(new EventTarget(), { visibilityState: 'visible' });
  let calls = 0;
  const authRefresh = vi.fn(() => (answers[Math.min(calls++, answers.length - 1)] ?? (() => Promise.resolve(grant(createJwt({})))))());
  const sessionEnded = vi.fn();
  const manager = createTokenManager({
    storage,
    authRefresh,
    restoreUserId: () => {},
    clearUserId: () => {},
    document: page as unknown as Document,
  });
  manager.setSessionEndedHandler(() => {
    sessionEnded();
    manager.clear();
  });
  return { manager, authRefresh, sessionEnded, page };
}

function showAgain(window: Window): void {
  window.page.visibilityState = 'visible';
  window.page.dispatchEvent(new Event('visibilitychange'));
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(T0);
});
afterEach(() => {
  vi.useRealTimers();
});

describe('expiry', () => {
  it.each([
    { name: 'expires_in without a claim', expiresIn: 7200, claimSeconds: null, stored: 7200 * SECOND, refreshAt: 7140 * SECOND },
    { name: 'the claim beats expires_in', expiresIn: 7200, claimSeconds: 3600, stored: 7200 * SECOND, refreshAt: 3540 * SECOND },
    { name: 'the claim alone', expiresIn: null, claimSeconds: 1800, stored: 1800 * SECOND, refreshAt: 1740 * SECOND },
    { name: 'neither: one hour', expiresIn: null, claimSeconds: null, stored: 3600 * SECOND, refreshAt: 3540 * SECOND },
    { name: 'a 5-second token waits for the floor', expiresIn: 5, claimSeconds: 5, stored: 5 * SECOND, refreshAt: 10 * SECOND },
  ])('$name', async ({ expiresIn, claimSeconds, stored, refreshAt }) => {
    const storage = createStorage();
    const { manager, authRefresh } = createWindow(storage);
    const claims = claimSeconds === null ? {} : { exp: (T0 + claimSeconds * SECOND) / 1000 };
    manager.setTokens(createJwt(claims), 'refresh-1', expiresIn);
    expect(storage.read(SESSION_STORAGE_KEYS.expiresAt)).toBe(String(T0 + stored));
    await vi.advanceTimersByTimeAsync(refreshAt - 1);
    expect(authRefresh).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(authRefresh).toHaveBeenCalledWith('refresh-1');
  });

  it('clears an expired stored token without a refresh token at start', async () => {
    const storage = createStorage();
    storage.write(SESSION_STORAGE_KEYS.accessToken, createJwt({ exp: (T0 - 60 * SECOND) / 1000 }));
    const { manager, sessionEnded } = createWindow(storage);
    manager.init();
    await manager.whenSessionReady();
    expect(manager.hasValidSession()).toBe(false);
    expect(sessionEnded).toHaveBeenCalledTimes(1);
    expect(storage.read(SESSION_STORAGE_KEYS.accessToken)).toBeNull();
  });
});

describe('refresh', () => {
  const networkDown = () => Promise.reject(new ApiHttpError('no answer'));
  const unavailable = () => Promise.reject(new ApiHttpError('down', { status: 503, code: 503 }));

  it('retries a 503 after 500, 1000 and 2000 ms and continues with the new token', async () => {
    const { manager, authRefresh } = createWindow(createStorage(), [unavailable, unavailable, unavailable, () => Promise.resolve(grant('access-2'))]);
    manager.setTokens('access-1', 'refresh-1', 3600);
    const refreshed = manager.refreshAccessToken();
    await vi.advanceTimersByTimeAsync(3499);
    expect(manager.getAccessToken()).toBe('access-1');
    await vi.advanceTimersByTimeAsync(1);
    await expect(refreshed).resolves.toBe('access-2');
    expect(authRefresh).toHaveBeenCalledTimes(4);
    expect(manager.getRefreshToken()).toBe('refresh-1');
  });

  it.each([
    { name: 'envelope 401', answer: () => Promise.resolve({ code: 401, message: 'refresh token invalid', data: null }) },
    { name: 'HTTP 403', answer: () => Promise.reject(new ApiHttpError('forbidden', { status: 403, code: 403 })) },
  ])('gives up at once on a rejected refresh token ($name)', async ({ answer }) => {
    const { manager, authRefresh } = createWindow(createStorage(), [answer]);
    manager.setTokens('access-1', 'refresh-1', 3600);
    await expect(manager.refreshAccessToken()).rejects.toBeInstanceOf(RefreshSessionInvalidError);
    expect(authRefresh).toHaveBeenCalledTimes(1);
  });

  it('shares one refresh between concurrent callers', async () => {
    const { manager, authRefresh } = createWindow(createStorage());
    manager.setTokens('access-1', 'refresh-1', 3600);
    const results = await Promise.all([manager.refreshAccessToken(), manager.refreshAccessToken(), manager.refreshAccessToken()]);
    expect(new Set(results).size).toBe(1);
    expect(authRefresh).toHaveBeenCalledTimes(1);
  });

  it('drops the answer of a refresh that was in flight when the session was cleared', async () => {
    const storage = createStorage();
    let answer: (value: unknown) => void = () => {};
    const { manager } = createWindow(storage, [() => new Promise((resolve) => (answer = resolve))]);
    manager.setTokens('access-1', 'refresh-1', 3600);
    const refreshed = manager.refreshAccessToken();
    manager.clear();
    answer(grant('access-2', { refresh_token: 'refresh-2' }));
    await expect(refreshed).resolves.toBeNull();
    expect(manager.getAccessToken()).toBeNull();
    expect(storage.read(SESSION_STORAGE_KEYS.accessToken)).toBeNull();
  });

  it('keeps retrying a planned refresh every 30 s through an outage, eight times, without signing out', async () => {
    const { manager, authRefresh, sessionEnded } = createWindow(createStorage(), [networkDown]);
    manager.setTokens('access-1', 'refresh-1', 120);
    // The planned refresh (four attempts), then eight retries of four attempts each.
    await vi.advanceTimersByTimeAsync(60 * SECOND + 3.5 * SECOND + 8 * (30 * SECOND + 3.5 * SECOND));
    expect(authRefresh).toHaveBeenCalledTimes(36);
    await vi.advanceTimersByTimeAsync(10 * 60 * SECOND);
    expect(authRefresh).toHaveBeenCalledTimes(36);
    expect(sessionEnded).not.toHaveBeenCalled();
    expect(manager.getAccessToken()).toBe('access-1');
  });

  it('ends the session through the logout routine when a planned refresh is rejected', async () => {
    const rejected = () => Promise.resolve({ code: 401, message: 'refresh token invalid', data: null });
    const { manager, sessionEnded } = createWindow(createStorage(), [rejected]);
    manager.setTokens('access-1', 'refresh-1', 120);
    await vi.advanceTimersByTimeAsync(60 * SECOND);
    expect(sessionEnded).toHaveBeenCalledTimes(1);
    expect(manager.getAccessToken()).toBeNull();
  });
});

describe('two windows sharing storage', () => {
  it('a window coming into view does not write back a session signed out in another window', async () => {
    const storage = createStorage();
    const first = createWindow(storage);
    first.manager.setTokens('access-1', 'refresh-1', 3600);
    const second = createWindow(storage);
    second.manager.init();
    expect(second.manager.getAccessToken()).toBe('access-1');

    await vi.advanceTimersByTimeAsync(5 * SECOND);
    first.manager.clear();
    await vi.advanceTimersByTimeAsync(5 * SECOND);
    showAgain(second);

    expect(second.sessionEnded).toHaveBeenCalledTimes(1);
    expect(second.manager.getAccessToken()).toBeNull();
    expect(storage.read(SESSION_STORAGE_KEYS.accessToken)).toBeNull();
    expect(storage.read(SESSION_STORAGE_KEYS.refreshToken)).toBeNull();
  });

  it('a hidden window whose planned refresh finds the session signed out elsewhere logs out once', async () => {
    const storage = createStorage();
    const first = createWindow(storage);
    first.manager.setTokens('access-1', 'refresh-1', 120);
    const second = createWindow(storage);
    second.page.visibilityState = 'hidden';
    second.manager.init();

    await vi.advanceTimersByTimeAsync(5 * SECOND);
    first.manager.clear();
    await vi.advanceTimersByTimeAsync(60 * SECOND);

    expect(second.sessionEnded).toHaveBeenCalledTimes(1);
    expect(second.authRefresh).not.toHaveBeenCalled();
    expect(second.manager.getAccessToken()).toBeNull();
  });

  it('a window coming into view restores a session that storage merely lost', () => {
    const storage = createStorage();
    const { manager, page } = createWindow(storage);
    manager.init();
    manager.setTokens('access-1', 'refresh-1', 3600);
    storage.entries.clear();
    showAgain({ manager, page } as Window);
    expect(storage.read(SESSION_STORAGE_KEYS.accessToken)).toBe('access-1');
    expect(storage.read(SESSION_STORAGE_KEYS.refreshToken)).toBe('refresh-1');
  });

  it('a window coming into view takes over the newer session of another window', async () => {
    const storage = createStorage();
    const older = createWindow(storage);
    older.manager.init();
    older.manager.setTokens('access-1', 'refresh-1', 600);
    await vi.advanceTimersByTimeAsync(SECOND);
    createWindow(storage).manager.setTokens('access-2', 'refresh-2', 3600);
    showAgain(older);
    expect([older.manager.getAccessToken(), older.manager.getRefreshToken()]).toEqual(['access-2', 'refresh-2']);
  });
});
