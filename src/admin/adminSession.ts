import { init, tokenManager } from '../services/api/auth/tokenManager';
import { apiClient } from '../services/api/core/apiClient';

/** The main interface's sign-in session as the console sees it. */
export interface ConsoleSession {
  /** Completes when the stored session has been checked. */
  whenReady: () => Promise<void>;
  /** True while an access token is held. */
  signedIn: () => boolean;
  /** Tells `listener` when the session ends (the back-end rejected it, or it ended in another window). */
  onEnded: (listener: () => void) => () => void;
}

/**
 * Starts the shared session for the console: the stored tokens, their refresh, and the service
 * client's bearer token. A dead session ends here as in the main interface (its tokens are
 * forgotten), and the console falls back to its sign-in hint.
 */
export function startConsoleSession(): ConsoleSession {
  const listeners = new Set<() => void>();
  const end = () => {
    tokenManager.clear();
    apiClient.resetUnauthorizedGuard();
    for (const listener of [...listeners]) listener();
  };
  init();
  tokenManager.setSessionEndedHandler(end);
  apiClient.setUnauthorizedHandler(end);
  return {
    whenReady: () => tokenManager.whenSessionReady(),
    signedIn: () => tokenManager.getAccessToken() !== null,
    onEnded(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
