import { describe, expect, it } from 'vitest';
import { createEnrouteMapStore, type PreferenceStorage } from '../../store/enrouteMapStore';
import {
  ANDROID_GLASS_MIGRATION_KEY,
  MAP_PREFERENCES_STORAGE_KEY,
  defaultMapPreferences,
  parseMapPreferences,
  parseSavedView,
  type EnrouteMapPreferences,
} from './enrouteMapPreferences';

function createMemoryStorage(initial: Record<string, string> = {}): PreferenceStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial));
  return { data, read: (key) => data.get(key) ?? null, write: (key, value) => void data.set(key, value) };
}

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

describe('enroute map store', () => {
  it('stores the preferences when one of them changes, and only then', () => {
    const storage = createMemoryStorage();
    const store = createEnrouteMapStore({ storage, systemTheme: 'light', userAgent: 'test' });
    store.getState().setMeasureEnabled(true);
    expect(storage.data.has(MAP_PREFERENCES_STORAGE_KEY)).toBe(false);
    store.getState().setTrafficRefreshInterval(30000);
    const record = JSON.parse(storage.data.get(MAP_PREFERENCES_STORAGE_KEY) ?? '{}') as Record<string, unknown>;
    expect(record).toMatchObject({ version: 1, trafficRefreshInterval: 30000, preset: 'ifr_high' });
    expect(Object.keys(record)).toHaveLength(14);
    expect(createEnrouteMapStore({ storage, userAgent: 'test' }).getState().trafficRefreshInterval).toBe(30000);
  });

  it('choosing a preset clears the overrides, restores the categories and the band', () => {
    const store = createEnrouteMapStore({ storage: createMemoryStorage(), userAgent: 'test' });
    const state = store.getState();
    state.setLayerGroupOverride('airways', false);
    state.setAirportCategory('water', false);
    state.setAirwayBand('all');
    store.getState().setPreset('vfr_detailed');
    expect(store.getState()).toMatchObject({
      preset: 'vfr_detailed',
      overrides: {},
      airportCategories: { ifr: true, vfr: true, water: true },
      airwayBand: 'preset',
    });
  });

  it('re-enables the glass once on Android and marks the migration done', () => {
    const storage = createMemoryStorage({ [MAP_PREFERENCES_STORAGE_KEY]: stored({ liquidGlassEnabled: false, preset: 'world' }) });
    const android = 'Mozilla/5.0 (Linux; Android 14)';
    expect(createEnrouteMapStore({ storage, userAgent: android }).getState()).toMatchObject({ liquidGlassEnabled: true, preset: 'world' });
    expect(storage.data.get(ANDROID_GLASS_MIGRATION_KEY)).toBe('1');
    storage.write(MAP_PREFERENCES_STORAGE_KEY, stored({ liquidGlassEnabled: false }));
    expect(createEnrouteMapStore({ storage, userAgent: android }).getState().liquidGlassEnabled).toBe(false);
  });
});
