import { t } from '../../../i18n';
import { setUserId } from '../../../store/userStore';
import { sealing } from '../../sealing/sealingModule';
import { isApiSuccess } from '../core/apiEnvelope';
import { ApiHttpError } from '../core/apiHttpError';
import { loginPreAuth, type CredentialRecord, type SessionGrant } from '../services/auth';
import { buildCredentialRecord, type CredentialRecordDeps } from './buildCredentialRecord';
import { setTokens } from './tokenManager';

/** How a sign-in ended: in, or a message to show. */
export type SignInOutcome = { ok: true } | { ok: false; message: string };

/** What a sign-in talks to; tests pass fakes. */
export interface PasswordSignInDeps extends CredentialRecordDeps {
  loginPreAuth: (record: CredentialRecord) => Promise<unknown>;
  setTokens: (accessToken: string, refreshToken: string, expiresInSeconds: number | null) => void;
  setUserId: (userId: string | number) => void;
}

const defaultDeps: PasswordSignInDeps = { sealing, loginPreAuth, setTokens, setUserId };

const failed = (message: string): SignInOutcome => ({ ok: false, message });
const nonEmpty = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

/** The tokens of a sign-in answer, or null when one is missing. */
export function readSessionGrant(data: SessionGrant | null | undefined) {
  const accessToken = nonEmpty(data?.access_token) ?? nonEmpty(data?.token);
  const refreshToken = nonEmpty(data?.refresh_token);
  if (!accessToken || !refreshToken) return null;
  const expiresIn = typeof data?.expires_in === 'number' ? data.expires_in : null;
  const userId = data?.user?.id ?? data?.user_id ?? null;
  return { accessToken, refreshToken, expiresIn, userId };
}

/** Seals the credentials, posts them, and hands the tokens to the session manager. */
export async function signInWithPassword(username: string, password: string, deps: PasswordSignInDeps = defaultDeps): Promise<SignInOutcome> {
  if (!username.trim() || !password) return failed(t('login.missingCredentials'));
  try {
    const envelope = await deps.loginPreAuth(buildCredentialRecord(username, password, deps));
    if (!isApiSuccess(envelope)) {
      const { code, message } = (envelope ?? {}) as { code?: unknown; message?: unknown };
      return failed(code === 401 ? t('login.incorrectCredentials') : (nonEmpty(message) ?? t('login.failed')));
    }
    const grant = readSessionGrant(envelope.data as SessionGrant | null);
    if (!grant) return failed(t('login.badResponse'));
    deps.setTokens(grant.accessToken, grant.refreshToken, grant.expiresIn);
    if (grant.userId !== null) deps.setUserId(grant.userId);
    return { ok: true };
  } catch (error) {
    console.error('[TraditionalLoginView] loginPreAuth failed:', error);
    if (error instanceof ApiHttpError && (error.status === 401 || error.code === 401)) return failed(t('login.incorrectCredentials'));
    return failed(error instanceof Error && error.message ? error.message : t('login.networkError'));
  }
}
