/**
 * The registry of user-bound state. Each store or cache that holds something of the signed-in
 * user registers its reset here when its module loads; the session logout runs them all. The
 * registry imports nothing, so stores can join it without import cycles.
 */
const resets = new Map<string, () => void>();

/** Registers (or replaces) the reset named `name`; returns a function that removes it again. */
export function registerUserBoundReset(name: string, reset: () => void): () => void {
  resets.set(name, reset);
  return () => {
    if (resets.get(name) === reset) resets.delete(name);
  };
}

/** Runs every registered reset; one that fails is logged and does not stop the others. */
export function runUserBoundResets(): void {
  for (const [name, reset] of [...resets]) {
    try {
      reset();
    } catch (error) {
      console.error(`[sessionLogout] reset of ${name} failed:`, error);
    }
  }
}

/** The names registered, in registration order. */
export function userBoundResetNames(): string[] {
  return [...resets.keys()];
}
