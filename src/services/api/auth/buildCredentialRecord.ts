import type { SealingFunctions } from '../../sealing/sealingModule';
import type { CredentialRecord } from '../services/auth';

/** The 62 characters random texts are drawn from, in this order. */
export const RANDOM_TEXT_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';

/** Bytes from the platform's cryptographic random source. */
export const cryptoRandomBytes = (count: number): Uint8Array => crypto.getRandomValues(new Uint8Array(count));

/** A random text of `length` characters: each one byte of `randomBytes` modulo 62. */
export function randomText(length: number, randomBytes: (count: number) => Uint8Array = cryptoRandomBytes): string {
  return Array.from(randomBytes(length), (byte) => RANDOM_TEXT_ALPHABET[byte % RANDOM_TEXT_ALPHABET.length]).join('');
}

/** What a credential record is made with; tests pass their own. */
export interface CredentialRecordDeps {
  sealing: Pick<SealingFunctions, 'encryptData' | 'sha256Hex'>;
  now?: () => number;
  randomBytes?: (count: number) => Uint8Array;
}

/**
 * The sealed record the back-end's sign-in expects. The user name is trimmed; the password is
 * sealed and hashed exactly as entered.
 */
export function buildCredentialRecord(username: string, password: string, deps: CredentialRecordDeps): CredentialRecord {
  const { sealing } = deps;
  const random = (length: number) => randomText(length, deps.randomBytes);
  const kid = random(24);
  const key = sealing.encryptData(kid);
  const time = (deps.now ?? Date.now)();
  // Member order matters: the back-end reads the certificate as written.
  const certificate = { time, au: password, k: key, kid, random: random(16) };
  return {
    username: username.trim(),
    'key-pair-id': kid,
    key,
    offset: sealing.encryptData(String(time)),
    certificate: sealing.encryptData(JSON.stringify(certificate)),
    sign: sealing.sha256Hex(password),
  };
}
