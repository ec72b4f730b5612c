/** The routine the service client runs when the back-end rejects the current access token. */
let unauthorizedHandler: (() => void) | null = null;

/** Registers the routine (start-up registers the session logout). */
export function setUnauthorizedHandler(handler: () => void): void {
  unauthorizedHandler = handler;
}

/** Runs the registered routine; the service client calls this on a rejected session. */
export function notifyUnauthorized(): void {
  unauthorizedHandler?.();
}
