import { describe, expect, it } from 'vitest';
import { pickReport, windDirection, windSpeed } from './weatherReportReading';

describe('wind reading', () => {
  it.each([
    [{ wdir: 250 }, 250],
    [{ wdir: 'VRB' }, null],
    [{ wdir: ' vrb ' }, null],
    [{ wdir: '240' }, 240],
    [{ wdir: '240°' }, 240],
    [{ wdir: 'N/A' }, null],
    [{ wdir: Number.NaN }, null],
    [{}, null],
    [null, null],
  ])('direction of %j is %s', (record, expected) => {
    expect(windDirection(record)).toBe(expected);
  });

  it.each([
    [{ wspd: 12 }, 12],
    [{ wspd: '12' }, 12],
    [{ wspd: ' 7.5kt' }, 7.5],
    [{ wspd: 'calm' }, null],
    [{ wspd: Number.POSITIVE_INFINITY }, null],
    [{}, null],
  ])('speed of %j is %s', (record, expected) => {
    expect(windSpeed(record)).toBe(expected);
  });
});

describe('pickReport', () => {
  const zspd = { icaoId: 'ZSPD', rawOb: 'a' };
  const zsss = { icaoId: ' zsss ', rawOb: 'b' };

  it.each([
    { name: 'a single record', data: zspd, icao: 'ZSPD', expected: zspd },
    { name: 'the matching station of a list', data: [zspd, zsss], icao: 'zsss', expected: zsss },
    { name: 'the first record when no station matches', data: [zsss, zspd], icao: 'EGLL', expected: zsss },
    { name: 'the first record for an empty code', data: [zsss, zspd], icao: ' ', expected: zsss },
    { name: 'null for an empty list', data: [], icao: 'ZSPD', expected: null },
    { name: 'null for no data', data: null, icao: 'ZSPD', expected: null },
  ])('$name', ({ data, icao, expected }) => {
    expect(pickReport(data, icao)).toBe(expected);
  });
});
