// Loads the WebAssembly build of the sealing module in Node and checks it against Node's
// own AES-256-CBC. Exits 77 (skipped) when the build is missing.
import { existsSync, readFileSync } from 'node:fs';
import { createCipheriv, createHash } from 'node:crypto';
import { pathToFileURL } from 'node:url';

const modulePath = process.argv[2];
if (!modulePath || !existsSync(modulePath)) {
  console.log(`sealing wasm build not found (${modulePath}); run make wasm`);
  process.exit(77);
}

// The build targets browsers and workers; Node hands it the .wasm bytes itself.
const { default: createSealingModule } = await import(pathToFileURL(modulePath).href);
const mod = await createSealingModule({
  wasmBinary: readFileSync(modulePath.replace(/\.mjs$/, '.wasm')),
});

let failures = 0;
const check = (ok, what) => {
  if (!ok) {
    failures += 1;
    console.error(`FAIL: ${what}`);
  }
};
const throwsWith = (fn, text) => {
  try {
    fn();
    return false;
  } catch (err) {
    return err instanceof Error && err.message.includes(text);
  }
};

// A made-up test key (bytes 0..31) and vector (bytes 100..115), never a real one.
const key = Buffer.from(Array.from({ length: 32 }, (_, i) => i));
const iv = Buffer.from(Array.from({ length: 16 }, (_, i) => 100 + i));

check(throwsWith(() => mod.encryptData('x'), 'not initialised'), 'use before init fails');
check(throwsWith(() => mod.init(key.subarray(0, 31).toString('base64'), iv.toString('base64')), '32 bytes'),
  'short key is fatal');
mod.init(key.toString('base64'), iv.toString('base64'));

const reference = (text) => {
  const c = createCipheriv('aes-256-cbc', key, iv);
  return Buffer.concat([c.update(Buffer.from(text, 'utf8')), c.final()]).toString('base64');
};
for (const text of ['', 'a', '1234567890123456', '密码 with spaces ', 'パスワード🛩', 'x'.repeat(1000)]) {
  const sealed = mod.encryptData(text);
  check(sealed === reference(text), `encryptData matches Node for ${JSON.stringify(text.slice(0, 20))}`);
  check(mod.decryptData(sealed) === text, `round trip for ${JSON.stringify(text.slice(0, 20))}`);
}
check(mod.encryptData('').length === 24, 'empty text gives 24 characters');
check(throwsWith(() => mod.decryptData('not base64!'), 'invalid base64'), 'bad base64');
check(throwsWith(() => mod.decryptData(Buffer.alloc(15).toString('base64')), 'decrypt failed'), 'partial block');
check(mod.sha256Hex('abc') === createHash('sha256').update('abc').digest('hex'), 'sha256Hex');

if (failures > 0) process.exit(1);
console.log('sealing wasm: all checks passed');
