import type { TFunction } from '../../../i18n';
import type { ApiEnvelope } from './apiEnvelope';

/** Request paths whose validation messages are shown as the server wrote them. */
export const PASS_THROUGH_PATHS: readonly string[] = ['/dispatch/ofp/calculate'];

/** Validation messages mentioning one of these (any case) are shown as the server wrote them. */
export const PASS_THROUGH_PATTERNS: readonly string[] = ['simbrief', 'route', 'flight', 'history', 'favorite', 'pinboard'];

const STATUS_KEYS: Readonly<Record<number, string>> = {
  400: 'apiErrors.status400',
  401: 'apiErrors.status401',
  403: 'apiErrors.status403',
  404: 'apiErrors.status404',
  429: 'apiErrors.status429',
  500: 'apiErrors.status500',
  501: 'apiErrors.status501',
  502: 'apiErrors.status502',
};

/** The localised text for an HTTP status, or "Request failed (status)" for the others. */
export function statusMessage(t: TFunction, status: number): string {
  const key = STATUS_KEYS[status];
  return key ? t(key) : t('apiErrors.requestFailed', { status });
}

function passesThrough(path: string, message: string): boolean {
  const lower = message.toLowerCase();
  return PASS_THROUGH_PATHS.some((p) => path.includes(p)) || PASS_THROUGH_PATTERNS.some((p) => lower.includes(p));
}

/** The message shown for an error answer whose body is an envelope. */
export function envelopeErrorMessage(t: TFunction, status: number, path: string, envelope: ApiEnvelope): string {
  const fallback = statusMessage(t, status);
  const message = envelope.message.trim();
  if (!message) return fallback;
  // Validation failures usually describe the request's internals; only some are meant for the user.
  if (status === 400 && envelope.code === 400) return passesThrough(path, message) ? message : fallback;
  return message;
}
