// Creates config/local.json, the per-install settings that must never be committed:
// the client access key, the sealing key and vector, the token signing key and the
// update signing key pair. Existing values are kept; missing ones are added.
import { randomBytes, randomInt } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync, chmodSync, renameSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const localDir = join(root, 'config', 'local');
const localFile = join(root, 'config', 'local.json');

const b64 = (n) => randomBytes(n).toString('base64');

let current = {};
if (existsSync(localFile)) {
  try {
    current = JSON.parse(readFileSync(localFile, 'utf8'));
  } catch (err) {
    console.error(`gen-local-config: ${localFile} is not valid JSON (${err.message}); fix or remove it.`);
    process.exit(1);
  }
}

const next = { ...current };
// The client access key has the form the interface expects: digits, two hyphens and a
// lower-case word, 16 characters in all (for example "4821-0937-kestrl").
const LOWER = 'abcdefghijklmnopqrstuvwxyz';
const pick = (set, n) => Array.from({ length: n }, () => set[randomInt(set.length)]).join('');
const accessKey = () => `${pick('0123456789', 4)}-${pick('0123456789', 4)}-${pick(LOWER, 6)}`;
const formats = {
  clientAccessKey: /^[0-9]{4}-[0-9]{4}-[a-z]{6}$/,
  sealingKey: /^[A-Za-z0-9+/]{43}=$/,
  sealingIv: /^[A-Za-z0-9+/]{22}==$/,
  tokenSigningKey: /^[A-Za-z0-9+/=]{44}$/,
  chartSigningKey: /^[A-Za-z0-9+/=]{44}$/,
};
const want = {
  clientAccessKey: accessKey,
  sealingKey: () => b64(32),
  sealingIv: () => b64(16),
  tokenSigningKey: () => b64(32),
  chartSigningKey: () => b64(32),
};
for (const [name, make] of Object.entries(want)) {
  if (typeof next[name] !== 'string' || !formats[name].test(next[name])) next[name] = make();
}

// Update packages are signed with minisign; the secret key stays in config/local/.
const secretKey = join(localDir, 'update-signing.key');
const publicKey = join(localDir, 'update-signing.pub');
if (!existsSync(secretKey) || !existsSync(publicKey)) {
  mkdirSync(localDir, { recursive: true, mode: 0o700 });
  execFileSync('minisign', ['-G', '-W', '-f', '-p', publicKey, '-s', secretKey], { stdio: 'ignore' });
  chmodSync(secretKey, 0o600);
}
next.updatePublicKey = Buffer.from(readFileSync(publicKey, 'utf8')).toString('base64');
next.updateSigningKeyFile = 'config/local/update-signing.key';

const text = `${JSON.stringify(next, null, 2)}\n`;
if (!existsSync(localFile) || readFileSync(localFile, 'utf8') !== text) {
  const tmp = `${localFile}.tmp`;
  writeFileSync(tmp, text, { mode: 0o600 });
  renameSync(tmp, localFile);
  console.log('gen-local-config: wrote config/local.json');
}
chmodSync(localFile, 0o600);
