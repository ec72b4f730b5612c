import { useEffect, useState } from 'react';
import { hasValidSession, getAccessToken, whenSessionReady } from '../../services/api/auth/tokenManager';
import { appInitStore } from '../../store/appInitStore';
import { clearUserId, restoreUserIdFromAccessToken } from '../../store/userStore';
import { LoadingScreen } from './LoadingScreen';
import { isIdentityProviderReturn } from '../../utils/auth/identityProviderReturn';
import { LoginView } from './login/LoginView';

/** Sends the user to sign-in, or straight into the application when a valid session exists. */
export function SignInGate() {
  const [showSignIn, setShowSignIn] = useState(() => isIdentityProviderReturn(window.location.search));

  useEffect(() => {
    if (showSignIn) return;
    let current = true;
    void whenSessionReady().then(() => {
      if (!current) return;
      if (hasValidSession()) {
        restoreUserIdFromAccessToken(getAccessToken());
        appInitStore.getState().completeLogin();
      } else {
        clearUserId();
        setShowSignIn(true);
      }
    });
    return () => {
      current = false;
    };
  }, [showSignIn]);

  return showSignIn ? <LoginView /> : <LoadingScreen />;
}
