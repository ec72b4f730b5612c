import { describe, expect, it } from 'vitest';
import type { AirportRecord } from '../../types/airport';
import { airportInfoGroups, formatDms } from './airportInfoParse';

describe('formatDms', () => {
  it.each([
    [-33.94, 'lat', `33°56'24" S`],
    [24.544046, 'lat', `24°32'39" N`],
    [118.127606, 'lon', `118°07'39" E`],
    [-0.4614, 'lon', `0°27'41" W`],
    [0, 'lat', `0°00'00" N`],
    [0, 'lon', `0°00'00" E`],
    [10.999999, 'lat', `11°00'00" N`],
    [10 + 59 / 60 + 59.6 / 3600, 'lat', `11°00'00" N`],
    [10 + 5 / 60 + 59.7 / 3600, 'lon', `10°06'00" E`],
    [undefined, 'lat', '--'],
    [Number.NaN, 'lon', '--'],
  ] as const)('%s (%s) shows as %s', (value, axis, expected) => {
    expect(formatDms(value, axis)).toBe(expected);
  });
});

function createAirport(fields: Partial<AirportRecord> = {}): AirportRecord {
  return { id: 1, airport_identifier: 'ZSAM', airport_name: 'GAOQI', ...fields };
}

describe('airportInfoGroups', () => {
  const values = (airport: AirportRecord) =>
    Object.fromEntries(airportInfoGroups(airport).flatMap((group) => group.entries.map((entry) => [entry.key, entry.value])));

  it('fills the groups in order with units and placeholders', () => {
    const airport = createAirport({ elevation: 59, airport_ref_latitude: -33.94, transition_altitude: 9800, speed_limit: 0 });
    expect(airportInfoGroups(airport).map((group) => group.id)).toEqual(['basic', 'location', 'operations']);
    expect(values(airport)).toEqual({
      icao: 'ZSAM',
      airportName: 'GAOQI',
      iata: '--',
      city: '--',
      country: '--',
      refLatitude: `33°56'24" S`,
      refLongitude: '--',
      elevation: '59 ft',
      transitionAltitude: '9800 ft',
      transitionLevel: '--',
      speedLimit: '--',
      speedLimitAltitude: '--',
    });
  });

  it.each([
    { country: 'CN', language: 'zh-CN', expected: '中国' },
    { country: 'cn', language: 'en-US', expected: 'China' },
    { country: 'JP', language: 'ja-JP', expected: '日本' },
    { country: 'Hong Kong SAR', language: 'en-US', expected: 'Hong Kong SAR' },
    { country: 'XYZ', language: 'zh-CN', expected: 'XYZ' },
    { country: '  ', language: 'zh-CN', expected: '--' },
  ])('shows country $country in $language as $expected', ({ country, language, expected }) => {
    const basic = airportInfoGroups(createAirport({ city: ' Xiamen ', country }), language)[0]!;
    expect(Object.fromEntries(basic.entries.map((entry) => [entry.key, entry.value]))).toMatchObject({ city: 'Xiamen', country: expected });
  });

  it('keeps the unit beside a missing elevation', () => {
    expect(values(createAirport()).elevation).toBe('-- ft');
  });
});
