import { describe, expect, it, vi } from 'vitest';
import { t } from '../../../i18n';
import { ApiHttpError } from '../core/apiHttpError';
import type { CredentialRecord } from '../services/auth';
import { buildCredentialRecord, randomText } from './buildCredentialRecord';
import { signInWithPassword, type PasswordSignInDeps } from './passwordSignIn';

/** A reversible stand-in for the sealing module: deterministic like the real one. */
const fakeSealing = {
  encryptData: (text: string) => `sealed:${btoa(String.fromCharCode(...new TextEncoder().encode(text)))}`,
  sha256Hex: (text: string) => `sha256(${text})`,
};
const unseal = (sealed: string) =>
  new TextDecoder().decode(Uint8Array.from(atob(sealed.replace(/^sealed:/, '')), (char) => char.charCodeAt(0)));

function createDeps(answer: () => Promise<unknown>, overrides: Partial<PasswordSignInDeps> = {}) {
  return {
    sealing: fakeSealing,
    now: () => 1_790_000_000_000,
    loginPreAuth: vi.fn((record: CredentialRecord) => {
      void record;
      return answer();
    }),
    setTokens: vi.fn(),
    setUserId: vi.fn(),
    ...overrides,
  } satisfies PasswordSignInDeps;
}

describe('credential record', () => {
  it('seals the password as entered and cross-links key, offset and certificate', () => {
    const record = buildCredentialRecord('  captain ', ' pass word ', { sealing: fakeSealing, now: () => 1_790_000_000_123 });
    const certificate = JSON.parse(unseal(record.certificate)) as Record<string, unknown>;
    expect(record.username).toBe('captain');
    expect(record['key-pair-id']).toMatch(/^[A-Za-z0-9]{24}$/);
    expect(unseal(record.key)).toBe(record['key-pair-id']);
    expect(unseal(record.offset)).toBe('1790000000123');
    expect(Object.keys(certificate)).toEqual(['time', 'au', 'k', 'kid', 'random']);
    expect(certificate).toMatchObject({ time: 1_790_000_000_123, au: ' pass word ', k: record.key, kid: record['key-pair-id'] });
    expect(certificate.random).toMatch(/^[A-Za-z0-9]{16}$/);
    expect(record.sign).toBe('sha256( pass word )');
  });

  it('differs from one sign-in to the next except for the password hash', () => {
    let clock = 1_790_000_000_000;
    const deps = { sealing: fakeSealing, now: () => (clock += 1) };
    const [first, second] = [buildCredentialRecord('pilot', 'secret-1', deps), buildCredentialRecord('pilot', 'secret-1', deps)];
    for (const field of ['key-pair-id', 'key', 'offset', 'certificate'] as const) expect(first[field]).not.toBe(second[field]);
    expect(first.sign).toBe(second.sign);
  });

  it('maps each random byte modulo 62 onto A-Z, a-z, 0-9', () => {
    expect(randomText(5, () => Uint8Array.from([0, 25, 26, 61, 255]))).toBe('AZa9H');
  });
});

describe('password sign-in', () => {
  const grant = (data: Record<string, unknown>) => () => Promise.resolve({ code: 200, message: 'ok', data });
  const envelope = (code: number, message: string) => () => Promise.resolve({ code, message, data: null });
  const rejection = (error: Error) => () => Promise.reject(error);

  it.each([
    { name: 'envelope code 401', answer: envelope(401, 'incorrect username or password'), message: t('login.incorrectCredentials') },
    { name: 'HTTP 401', answer: rejection(new ApiHttpError('x', { status: 401, code: 401 })), message: t('login.incorrectCredentials') },
    { name: 'another rejection with a message', answer: envelope(429, 'too many failed sign-in attempts'), message: 'too many failed sign-in attempts' },
    { name: 'another rejection without a message', answer: envelope(418, ''), message: t('login.failed') },
    { name: 'no refresh token', answer: grant({ access_token: 'a' }), message: t('login.badResponse') },
    { name: 'a failure with a message', answer: rejection(new ApiHttpError('服务暂时不可用', { status: 503 })), message: '服务暂时不可用' },
    { name: 'a failure without a message', answer: rejection(new Error('')), message: t('login.networkError') },
  ])('shows the right message for $name', async ({ answer, message }) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const deps = createDeps(answer);
    await expect(signInWithPassword('pilot', 'secret-1', deps)).resolves.toEqual({ ok: false, message });
    expect(deps.setTokens).not.toHaveBeenCalled();
  });

  it.each([
    { name: 'access_token', data: { access_token: 'a', refresh_token: 'r', expires_in: 3600, user: { id: 7 } }, userId: 7 },
    { name: 'token instead of access_token', data: { token: 'a', refresh_token: 'r', expires_in: 3600, user_id: '7' }, userId: '7' },
  ])('hands the tokens to the session with $name', async ({ data, userId }) => {
    const deps = createDeps(grant(data));
    await expect(signInWithPassword(' pilot ', 'secret-1', deps)).resolves.toEqual({ ok: true });
    expect(deps.setTokens).toHaveBeenCalledWith('a', 'r', 3600);
    expect(deps.setUserId).toHaveBeenCalledWith(userId);
  });

  it('asks for both fields before sealing anything', async () => {
    const deps = createDeps(grant({}));
    await expect(signInWithPassword('   ', 'secret-1', deps)).resolves.toEqual({ ok: false, message: t('login.missingCredentials') });
    await expect(signInWithPassword('pilot', '', deps)).resolves.toEqual({ ok: false, message: t('login.missingCredentials') });
    expect(deps.loginPreAuth).not.toHaveBeenCalled();
  });

  it('fails every sign-in with the sealing module’s own message when its key material is bad', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const broken = { ...fakeSealing, encryptData: () => { throw new Error('sealing key must be base64 text of 32 bytes (44 characters)'); } };
    const deps = createDeps(grant({}), { sealing: broken });
    await expect(signInWithPassword('pilot', 'secret-1', deps)).resolves.toEqual({
      ok: false,
      message: 'sealing key must be base64 text of 32 bytes (44 characters)',
    });
    expect(deps.loginPreAuth).not.toHaveBeenCalled();
  });
});
