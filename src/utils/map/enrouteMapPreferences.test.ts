import { describe, expect, it } from 'vitest';
import {
  defaultMapPreferences,
  parseMapPreferences,
  parseSavedView,
  type EnrouteMapPreferences,
} from './enrouteMapPreferences';

const stored = (record: Record<string, unknown>) => JSON.stringify({ version: 1, ...record });

describe('stored map preferences', () => {
  it.each<[string, Record<string, unknown>, Partial<EnrouteMapPreferences>]>([
    ['an interval of 12 000 ms', { trafficRefreshInterval: 12000 }, { trafficRefreshInterval: 15000 }],
    ['an interval of 20 000 ms', { trafficRefreshInterval: 20000 }, { trafficRefreshInterval: 20000 }],
    ['an interval as text', { trafficRefreshInterval: '10000' }, { trafficRefreshInterval: 15000 }],
    ['preset "foo"', { preset: 'foo' }, { preset: 'ifr_high' }],
    ['preset "world"', { preset: 'world' }, { preset: 'world' }],
    ['theme "night"', { theme: 'night' }, { theme: 'light' }],
    ['a band "high"', { airwayBand: 'high' }, { airwayBand: 'preset' }],
    ['strength "max"', { liquidGlassStrength: 'max' }, { liquidGlassStrength: 'medium' }],
    ['icons "simulation"', { trafficIconTheme: 'simulation' }, { trafficIconTheme: 'simulation' }],
    ['halo and labels as 0', { ownshipHaloEnabled: 0, showTrafficLabel: 0 }, { ownshipHaloEnabled: true, showTrafficLabel: true }],
    ['chart traffic as "true"', { showChartTraffic: 'true' }, { showChartTraffic: false }],
    ['glass and traffic as text', { liquidGlassEnabled: 'no', trafficEnabled: 'no' }, { liquidGlassEnabled: true, trafficEnabled: true }],
    ['glass off', { liquidGlassEnabled: false }, { liquidGlassEnabled: false }],
    [
      'overrides of unknown groups or non-boolean values',
      { overrides: { airways: false, roads: true, amm: 'yes' } },
      { overrides: { airways: false } },
    ],
    [
      'categories partly malformed',
      { airportCategories: { ifr: false, vfr: 'no' } },
      { airportCategories: { ifr: false, vfr: true, water: true } },
    ],
  ])('%s', (_name, record, expected) => {
    expect(parseMapPreferences(stored(record), 'dark')).toMatchObject(expected);
  });

  it.each([null, 'not json', '[1,2]', '"text"'])('the record %j yields the defaults with the system theme', (text) => {
    expect(parseMapPreferences(text, 'dark')).toEqual(defaultMapPreferences('dark'));
  });
});

describe('saved view', () => {
  it.each([
    ['{"center":[116.4,39.9],"zoom":8}', { center: [116.4, 39.9], zoom: 8 }],
    ['{"center":[1,2,3],"zoom":8}', null],
    ['{"center":[1,"2"],"zoom":8}', null],
    ['{"center":[1,2]}', null],
    ['{"center":{"lng":1,"lat":2},"zoom":3}', null],
    ['broken', null],
  ])('%s reads as %j', (text, expected) => {
    expect(parseSavedView(text)).toEqual(expected);
  });
});
