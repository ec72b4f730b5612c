const STORAGE_PROBE_KEY = '__nv_storage_probe__';

function storage(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    // Some engines throw on the mere access when storage is disabled.
    return null;
  }
}

/** The stored text under `key`, or null when there is none or storage cannot be read. */
function read(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Stores `value` under `key`; does nothing when storage refuses. */
function write(key: string, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch {
    // Full or disabled storage: the preference lives for this page only.
  }
}

/** Removes `key`; does nothing when storage refuses. */
function remove(key: string): void {
  try {
    storage()?.removeItem(key);
  } catch {
    // Nothing to undo.
  }
}

/** True when a value can be written and removed again. */
function usable(): boolean {
  const target = storage();
  if (!target) return false;
  try {
    target.setItem(STORAGE_PROBE_KEY, '1');
    target.removeItem(STORAGE_PROBE_KEY);
    return true;
  } catch {
    return false;
  }
}

/** Guarded local storage: none of these ever throws. */
export const safeStorage = { read, write, remove, usable } as const;
