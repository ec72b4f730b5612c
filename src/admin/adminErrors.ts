import { isApiEnvelope, isApiSuccess, type ApiEnvelope } from '../services/api/core/apiEnvelope';
import { isAbortError } from '../services/api/core/apiHttpError';
import { t } from './adminTexts';

/** A successful answer that is not a success: its message is what the back-end tells people. */
export class EnvelopeFailure extends Error {
  override readonly name = 'EnvelopeFailure';
}

/** The envelope's `data` when it reports success; otherwise throws with the back-end's message. */
export function successData<T>(envelope: ApiEnvelope<T>): T | null {
  const answer: unknown = envelope;
  if (!isApiSuccess(answer)) throw new EnvelopeFailure(isApiEnvelope(answer) ? answer.message : '');
  return envelope.data;
}

/** The text to show for a failure: the service client's localised message, or the back-end's. */
export function failureText(error: unknown): string {
  const message = error instanceof Error ? error.message.trim() : '';
  return message || t('admin.common.noAnswer');
}

/** True for a cancellation, which nobody is told about. */
export const isCancelled = (error: unknown): boolean => isAbortError(error);
