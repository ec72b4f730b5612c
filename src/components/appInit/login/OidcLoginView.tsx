import { useEffect, useRef, useState } from 'react';
import { useTranslation } from '../../../i18n';
import { readSessionGrant } from '../../../services/api/auth/passwordSignIn';
import { setTokens } from '../../../services/api/auth/tokenManager';
import { isApiSuccess } from '../../../services/api/core/apiEnvelope';
import { oidcCallback, oidcStart } from '../../../services/api/services/auth';
import { openRegisterPopup } from '../../../services/native/openRegisterPopup';
import { isIdentityProviderReturn, removeIdentityProviderQuery } from '../../../utils/auth/identityProviderReturn';
import { LoginScreenShell } from './LoginScreenShell';
import { nextFrame } from './nextFrame';
import { useLoginTransition } from './useLoginTransition';

type OidcState = { status: 'idle' | 'processing' | 'success' } | { status: 'error'; errorMessage: string };

/** Only a web address may take the page away; anything else in the answer is refused. */
function isWebAddress(value: unknown): value is string {
  if (typeof value !== 'string') return false;
  try {
    const { protocol } = new URL(value);
    return protocol === 'https:' || protocol === 'http:';
  } catch {
    return false;
  }
}

function ProviderIcon() {
  return (
    <svg className="nv-login-form__icon" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" aria-hidden="true">
      <path d="M12 3l7 3v5c0 4.5-3 8.3-7 10-4-1.7-7-5.5-7-10V6l7-3z" />
      <path d="M9 12l2 2 4-4" />
    </svg>
  );
}

/** Sign-in through the OpenID Connect identity provider (used when the build switches it on). */
export function OidcLoginView() {
  const { t } = useTranslation();
  const [state, setState] = useState<OidcState>(() => ({
    status: isIdentityProviderReturn(window.location.search) ? 'processing' : 'idle',
  }));
  const { leaving, enterApplication, onTransitionEnd } = useLoginTransition();
  const returnHandled = useRef(false);

  useEffect(() => {
    if (returnHandled.current) return;
    returnHandled.current = true;
    const params = new URLSearchParams(window.location.search);
    const code = params.get('code');
    const returnState = params.get('state');
    if (code === null || returnState === null) return;
    const fail = () => setState({ status: 'error', errorMessage: t('login.oidcFailed') });
    if (params.has('error')) {
      removeIdentityProviderQuery();
      console.warn('[OidcLoginView] identity provider error:', params.get('error'), params.get('error_description'));
      fail();
      return;
    }
    setState({ status: 'processing' });
    oidcCallback({ code, state: returnState }).then(
      (envelope) => {
        removeIdentityProviderQuery();
        const grant = isApiSuccess(envelope) ? readSessionGrant(envelope.data) : null;
        if (!grant) return fail();
        setTokens(grant.accessToken, grant.refreshToken, grant.expiresIn);
        setState({ status: 'success' });
        enterApplication();
      },
      (error: unknown) => {
        console.error('[OidcLoginView] oidcCallback failed:', error);
        removeIdentityProviderQuery();
        fail();
      },
    );
  }, [t, enterApplication]);

  async function start() {
    setState({ status: 'processing' });
    await nextFrame();
    try {
      const envelope = await oidcStart();
      const target = isApiSuccess(envelope) ? (envelope.data as { authorization_url?: unknown } | null)?.authorization_url : undefined;
      if (isApiSuccess(envelope) && isWebAddress(target)) {
        window.location.assign(target);
        return;
      }
      const message = isApiSuccess(envelope) ? '' : (envelope as { message?: unknown } | null)?.message;
      setState({ status: 'error', errorMessage: typeof message === 'string' && message ? message : t('login.oidcStartFailed') });
    } catch (error) {
      console.error('[OidcLoginView] oidcStart failed:', error);
      setState({ status: 'error', errorMessage: t('login.networkError') });
    }
  }

  const processing = state.status === 'processing' || state.status === 'success';
  return (
    <LoginScreenShell leaving={leaving} onTransitionEnd={onTransitionEnd}>
      <div className="nv-login-form">
        {state.status === 'error' ? (
          <p className="nv-login-form__error" role="alert" data-nv-login-error>
            {state.errorMessage}
          </p>
        ) : null}
        <button type="button" className="nv-login-form__submit" disabled={processing} onClick={() => void start()}>
          {processing ? <span className="nv-login-form__spinner" aria-hidden="true" /> : <ProviderIcon />}
          {processing ? t('login.submitting') : t('login.oidc')}
        </button>
        <button type="button" className="nv-login-form__register" disabled={processing} onClick={() => void openRegisterPopup()}>
          {t('login.register')}
        </button>
      </div>
    </LoginScreenShell>
  );
}
