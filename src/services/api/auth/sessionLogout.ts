import { appInitStore } from '../../../store/appInitStore';
import { apiClient } from '../core/apiClient';
import { authLogout } from '../services/auth';
import { tokenManager } from './tokenManager';
import { runUserBoundResets } from '../../../store/userBoundResets';

/**
 * Ends the session: forgets the tokens, resets every user-bound store and cache (each joined
 * through `registerUserBoundReset`), and returns the interface to the sign-in gate.
 */
export function runSessionLogout(): void {
  tokenManager.clear();
  apiClient.resetUnauthorizedGuard();
  runUserBoundResets();
  // The version animation, when it runs, ends on the gate by itself; cutting it short helps nobody.
  const { renderMode, setRenderMode } = appInitStore.getState();
  if (renderMode === 'app') setRenderMode('login');
  console.info('[sessionLogout] session ended');
}

/**
 * Signing out by the user: the back-end is asked to end the sign-in session as well (without
 * waiting: signing out works offline too), then the session logout runs.
 */
export function signOut(): void {
  const refreshToken = tokenManager.getRefreshToken();
  if (refreshToken) {
    void authLogout(refreshToken).catch((error: unknown) => {
      console.warn('[sessionLogout] the back-end did not end the session:', error instanceof Error ? error.message : error);
    });
  }
  runSessionLogout();
}
