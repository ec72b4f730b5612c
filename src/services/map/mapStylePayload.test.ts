import { describe, expect, it } from 'vitest';
import { normaliseMapStylePayload, styleFromEnvelope } from './mapStylePayload';

function createStyle() {
  return { version: 8, sources: {}, layers: [{ id: 'background', type: 'background' }] };
}

describe('style payload', () => {
  it.each([
    ['JSON text', JSON.stringify(createStyle())],
    ['an object whose style member is JSON text', { style: JSON.stringify(createStyle()) }],
    ['a style object', createStyle()],
  ])('%s gives the style', (_name, payload) => {
    expect(normaliseMapStylePayload(payload)).toEqual(createStyle());
  });

  it('a bare layer list becomes a version 8 style without sources', () => {
    expect(normaliseMapStylePayload(createStyle().layers)).toEqual(createStyle());
  });

  it.each([
    ['plain text', 'not a style', /^map style payload is not valid JSON: /],
    ['broken data.style', { style: '{"version":' }, /^map style payload \(data\.style\) is not valid JSON: /],
    ['JSON text holding text', '"https://example.invalid/style.json"', /^map style payload is a string, expected an object \(setStyle treats strings as URLs\)$/],
    ['a number', 42, /^map style payload is not an object/],
  ])('%s fails with the message', (_name, payload, message) => {
    expect(() => normaliseMapStylePayload(payload)).toThrow(message);
  });

  it('the envelope carries the payload in data; text data is allowed, missing data and failures are errors', () => {
    expect(styleFromEnvelope({ code: 0, message: 'ok', data: JSON.stringify(createStyle()) })).toEqual(createStyle());
    expect(() => styleFromEnvelope({ code: 0, message: 'ok', data: null })).toThrow('map style payload is missing');
    expect(() => styleFromEnvelope({ code: 500, message: 'no style', data: null })).toThrow('map style request failed: no style');
  });
});
