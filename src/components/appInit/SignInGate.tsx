import { useEffect, useState } from 'react';
import { hasValidSession, getAccessToken, whenSessionReady } from '../../services/api/auth/tokenManager';
import { appInitStore } from '../../store/appInitStore';
import { clearUserId, restoreUserIdFromAccessToken } from '../../store/userStore';
import { LoadingScreen } from './LoadingScreen';
import { LoginScreenShell } from './login/LoginScreenShell';

/** True when the address is the identity provider's return (it carries `code` and `state`). */
export function isIdentityProviderReturn(search: string): boolean {
  const params = new URLSearchParams(search);
  return params.has('code') && params.has('state');
}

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

  return showSignIn ? <LoginScreenShell /> : <LoadingScreen />;
}
