import { appInitStore } from '../../../store/appInitStore';
import { clearUserId } from '../../../store/userStore';

/** Ends the session and returns the interface to the sign-in gate. */
export function runSessionLogout(): void {
  clearUserId();
  appInitStore.getState().setRenderMode('login');
}
