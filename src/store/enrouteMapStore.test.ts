import { describe, expect, it } from 'vitest';
import { ANDROID_GLASS_MIGRATION_KEY, MAP_PREFERENCES_STORAGE_KEY } from '../utils/map/enrouteMapPreferences';
import { createEnrouteMapStore, type PreferenceStorage } from './enrouteMapStore';

function createMemoryStorage(initial: Record<string, string> = {}): PreferenceStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial));
  return { data, read: (key) => data.get(key) ?? null, write: (key, value) => void data.set(key, value) };
}

const stored = (record: Record<string, unknown>) => JSON.stringify({ version: 1, ...record });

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

  it('a map notice runs out only for itself: clearing an older one leaves a newer one standing', () => {
    const store = createEnrouteMapStore({ storage: createMemoryStorage(), userAgent: 'test' });
    store.getState().showMapNotice({ kind: 'contextSearchUnavailable', x: 1, y: 2 });
    const first = store.getState().mapNotice!.id;
    store.getState().showMapNotice({ kind: 'airportOpenFailed', x: 3, y: 4, subject: 'ZSPD' });
    store.getState().clearMapNotice(first);
    expect(store.getState().mapNotice).toMatchObject({ kind: 'airportOpenFailed', subject: 'ZSPD' });
    store.getState().clearMapNotice(store.getState().mapNotice!.id);
    expect(store.getState().mapNotice).toBeNull();
  });
});
