import type { RawSealingModule } from '@crewdesk/wasm/sealing/sealing.mjs';
import { BUILD_ENV } from '../../configs/app/buildEnv';

/** The credential sealing operations the interface uses. */
export interface SealingFunctions {
  /** AES-256-CBC (PKCS#7, fixed vector) of the UTF-8 text, as base64. */
  encryptData: (text: string) => string;
  decryptData: (text: string) => string;
  /** SHA-256 of the UTF-8 text as 64 lower-case hexadecimal digits. */
  sha256Hex: (text: string) => string;
}

let loading: Promise<void> | null = null;
let raw: RawSealingModule | null = null;
/** Outcome of handing the key material to the module: decoded at first use, kept for good. */
let keyState: { ok: true } | { ok: false; error: Error } | null = null;

/** Fetches, compiles and starts the sealing module once; every caller shares the same load. */
export function loadSealingModule(): Promise<void> {
  loading ??= (async () => {
    const [{ default: createSealingModule }, { default: wasmUrl }] = await Promise.all([
      import('@crewdesk/wasm/sealing/sealing.mjs'),
      import('@crewdesk/wasm/sealing/sealing.wasm?url'),
    ]);
    raw = await createSealingModule({ locateFile: (path) => (path.endsWith('.wasm') ? wasmUrl : path) });
  })().catch((error: unknown) => {
    loading = null;
    throw error;
  });
  return loading;
}

function ready(): RawSealingModule {
  if (!raw) throw new Error('sealing module not loaded');
  if (!keyState) {
    try {
      raw.init(BUILD_ENV.sealing.key, BUILD_ENV.sealing.iv);
      keyState = { ok: true };
    } catch (error) {
      keyState = { ok: false, error: error instanceof Error ? error : new Error(String(error)) };
    }
  }
  if (!keyState.ok) throw keyState.error;
  return raw;
}

/** The loaded module's operations; each throws when the module is missing or its key material is bad. */
export const sealing: SealingFunctions = {
  encryptData: (text) => ready().encryptData(text),
  decryptData: (text) => ready().decryptData(text),
  sha256Hex: (text) => ready().sha256Hex(text),
};

/** Seals a text for the back-end. */
export const encryptData = (text: string): string => sealing.encryptData(text);

/** Opens a sealed text (the interface itself never needs to). */
export const decryptData = (text: string): string => sealing.decryptData(text);
