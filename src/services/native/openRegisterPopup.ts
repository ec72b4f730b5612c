import { authEnv } from '../../configs/auth/authEnv';
import { isNativeHost, openUrl } from './hostBridge';

/** Opens the account registration page: in the system browser inside the host, else in a small window (or a tab). */
export async function openRegisterPopup(url: string = authEnv.registerUrl): Promise<void> {
  if (isNativeHost()) {
    try {
      await openUrl(url);
    } catch (error) {
      console.error('[openRegisterPopup] openUrl failed:', error);
    }
    return;
  }
  // Not "noopener": the page closes its own window after a registration, which needs the opener link.
  const popup = window.open(url, 'register', 'width=600,height=700,scrollbars=yes');
  if (!popup) window.open(url, '_blank', 'noopener');
}
