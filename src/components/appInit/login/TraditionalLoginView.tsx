import { useRef, useState, type FormEvent } from 'react';
import { useTranslation } from '../../../i18n';
import { signInWithPassword } from '../../../services/api/auth/passwordSignIn';
import { openRegisterPopup } from '../../../services/native/openRegisterPopup';
import { LoginScreenShell } from './LoginScreenShell';
import { nextFrame } from './nextFrame';
import { useLoginTransition } from './useLoginTransition';

/** Sign-in with user name and password through the sealed credential record. */
export function TraditionalLoginView() {
  const { t } = useTranslation();
  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const busyRef = useRef(false);
  const { leaving, enterApplication, onTransitionEnd } = useLoginTransition();

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (busyRef.current) return;
    if (!username.trim() || !password) {
      setError(t('login.missingCredentials'));
      return;
    }
    busyRef.current = true;
    setBusy(true);
    setError(null);
    await nextFrame();
    const outcome = await signInWithPassword(username, password);
    if (outcome.ok) {
      // Busy until the view is gone: nothing may be submitted twice.
      enterApplication();
      return;
    }
    setError(outcome.message);
    busyRef.current = false;
    setBusy(false);
  }

  return (
    <LoginScreenShell leaving={leaving} onTransitionEnd={onTransitionEnd}>
      <form className="nv-login-form" onSubmit={(event) => void submit(event)} noValidate aria-busy={busy}>
        <label className="nv-login-form__field">
          <span>{t('login.username')}</span>
          <input
            name="username"
            type="text"
            autoComplete="username"
            autoCapitalize="none"
            spellCheck={false}
            placeholder={t('login.usernamePlaceholder')}
            value={username}
            disabled={busy}
            onChange={(event) => setUsername(event.target.value)}
          />
        </label>
        <label className="nv-login-form__field">
          <span>{t('login.password')}</span>
          <input
            name="password"
            type="password"
            autoComplete="current-password"
            placeholder={t('login.passwordPlaceholder')}
            value={password}
            disabled={busy}
            onChange={(event) => setPassword(event.target.value)}
          />
        </label>
        {error ? (
          <p className="nv-login-form__error" role="alert" data-nv-login-error>
            {error}
          </p>
        ) : null}
        <button type="submit" className="nv-login-form__submit" disabled={busy}>
          {busy ? <span className="nv-login-form__spinner" aria-hidden="true" /> : null}
          {busy ? t('login.submitting') : t('login.submit')}
        </button>
        <button type="button" className="nv-login-form__register" disabled={busy} onClick={() => void openRegisterPopup()}>
          {t('login.register')}
        </button>
      </form>
    </LoginScreenShell>
  );
}
