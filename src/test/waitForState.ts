import { vi } from 'vitest';

/** Long enough that only a hang reaches it; a slow or busy machine never does. */
const HANG_GUARD_MS = 30_000;

/** Waits until `assertion` passes (it is tried again as the application's state moves on). */
export function waitForState<T>(assertion: () => T | Promise<T>): Promise<T> {
  return vi.waitFor(assertion, { timeout: HANG_GUARD_MS, interval: 10 });
}
