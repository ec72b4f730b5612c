import { isApiSuccess, type ApiEnvelope } from '../core/apiEnvelope';

/**
 * Older flight records carry their procedures as `active_procedure`; every detail answer is
 * given `active_procedures` (that, else the legacy member, else null) and loses the legacy one.
 */
export function normaliseFlightDetail(envelope: ApiEnvelope): ApiEnvelope {
  if (!isApiSuccess(envelope) || typeof envelope.data !== 'object' || envelope.data === null || Array.isArray(envelope.data)) {
    return envelope;
  }
  const { active_procedure: legacy, ...record } = envelope.data as Record<string, unknown>;
  return { ...envelope, data: { ...record, active_procedures: record.active_procedures ?? legacy ?? null } };
}
