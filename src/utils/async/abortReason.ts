/** Why `signal` was aborted, as an error: the reason given when it is one, else an AbortError. */
export function abortReason(signal: AbortSignal): Error {
  const reason: unknown = signal.reason;
  if (reason instanceof Error) return reason;
  return new DOMException(typeof reason === 'string' && reason ? reason : 'The operation was aborted.', 'AbortError');
}
