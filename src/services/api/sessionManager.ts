/**
 * Session manager as the start-up and the sign-in gate use it. Until the token manager lands
 * there is no way to hold a session: nothing is restored, and no session is ever valid.
 */

let readyPromise: Promise<void> | null = null;

/** Restores the stored session and starts refreshing it (nothing to restore yet). */
export function init(): void {
  readyPromise ??= Promise.resolve();
}

/** Completes when the start-up check of the stored session is over (at once without `init`). */
export function whenSessionReady(): Promise<void> {
  return readyPromise ?? Promise.resolve();
}

/** True when an unexpired access token is held. */
export function hasValidSession(): boolean {
  return false;
}

/** The current access token, or null. */
export function getAccessToken(): string | null {
  return null;
}
