import type { LayerSpecification, StyleSpecification } from 'maplibre-gl';

/** A style payload that cannot become a style document. */
export class MapStylePayloadError extends Error {
  override name = 'MapStylePayloadError';
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * Turns the style operation's `data` into a style document: JSON text is parsed, an object
 * without `version` whose `style` is JSON text is unwrapped, and a bare layer list becomes a
 * version 8 style without sources.
 */
export function normaliseMapStylePayload(payload: unknown): StyleSpecification {
  let value = payload;
  if (typeof value === 'string') {
    try {
      value = JSON.parse(value);
    } catch (error) {
      throw new MapStylePayloadError(`map style payload is not valid JSON: ${errorText(error)}`);
    }
  }
  if (isRecord(value) && !('version' in value) && typeof value.style === 'string') {
    try {
      value = JSON.parse(value.style);
    } catch (error) {
      throw new MapStylePayloadError(`map style payload (data.style) is not valid JSON: ${errorText(error)}`);
    }
  }
  if (typeof value === 'string') {
    throw new MapStylePayloadError('map style payload is a string, expected an object (setStyle treats strings as URLs)');
  }
  // The renderer checks each layer when the style is set.
  if (Array.isArray(value)) return { version: 8, sources: {}, layers: value as unknown[] as LayerSpecification[] };
  if (!isRecord(value)) throw new MapStylePayloadError(`map style payload is not an object: ${JSON.stringify(value) ?? String(value)}`);
  return value as unknown as StyleSpecification;
}

/** The style document out of the style operation's envelope; a failed envelope or missing `data` is an error. */
export function styleFromEnvelope(envelope: unknown): StyleSpecification {
  // Not `isApiSuccess`: this operation's `data` may be text, which a general envelope never holds.
  if (!isRecord(envelope) || (envelope.code !== 0 && envelope.code !== 200)) {
    const message = isRecord(envelope) && typeof envelope.message === 'string' ? envelope.message : 'unexpected answer';
    throw new MapStylePayloadError(`map style request failed: ${message}`);
  }
  if (envelope.data === null || envelope.data === undefined) throw new MapStylePayloadError('map style payload is missing');
  return normaliseMapStylePayload(envelope.data);
}
