/** The answer of every back-end operation. */
export interface ApiEnvelope<T = unknown> {
  code: number;
  message: string;
  data: T | null;
}

/** True when `envelope` reports success (code 0 or 200); callers test this before using `data`. */
export function isApiSuccess(envelope: unknown): envelope is ApiEnvelope {
  return isApiEnvelope(envelope) && (envelope.code === 0 || envelope.code === 200);
}

/** True for an object (not a list) with a numeric `code`, a text `message` and a present object, list or null `data`. */
export function isApiEnvelope(value: unknown): value is ApiEnvelope {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const record = value as Record<string, unknown>;
  return (
    typeof record.code === 'number' &&
    typeof record.message === 'string' &&
    'data' in record &&
    (record.data === null || typeof record.data === 'object')
  );
}
