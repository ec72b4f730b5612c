/** Every failure of the service client: `message` is localised and ready to show. */
export class ApiHttpError extends Error {
  override readonly name = 'ApiHttpError';
  /** HTTP status of the failed answer; absent when no answer came. */
  readonly status: number | undefined;
  /** The error envelope's `code`, else the HTTP status. */
  readonly code: number | undefined;
  /** The raw error body, or the low-level error text when no answer came. */
  readonly details: unknown;

  constructor(message: string, init: { status?: number; code?: number; details?: unknown; cause?: unknown } = {}) {
    super(message, init.cause === undefined ? undefined : { cause: init.cause });
    this.status = init.status;
    this.code = init.code;
    this.details = init.details;
  }
}

/** True for a cancellation through an AbortSignal; callers ignore those. */
export function isAbortError(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'AbortError';
}
