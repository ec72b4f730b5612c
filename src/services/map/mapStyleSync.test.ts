import { describe, expect, it } from 'vitest';
import { NEVER_MATCHING_FILTER } from './mapLayerVisibility';
import {
  createMapStyleSynchroniser,
  diffStyleSyncSignatures,
  styleSyncSignature,
  type RepaintScheduler,
  type StyleSyncInputs,
} from './mapStyleSync';
import { createFakeMap } from './testing/createFakeMap';

function createInputs(patch: Partial<StyleSyncInputs> = {}): StyleSyncInputs {
  return {
    theme: 'light',
    preset: 'ifr_high',
    overrides: {},
    airportCategories: { ifr: true, vfr: true, water: true },
    airwayBand: 'preset',
    ...patch,
  };
}

/** Runs deferred repaint work at once. */
const immediate: RepaintScheduler = { frame: (callback) => callback(), after: (_ms, callback) => callback() };

function createStyledMap() {
  return createFakeMap(
    [
      { id: 'background', type: 'background' },
      { id: 'water', type: 'fill' },
      { id: 'natural_earth', type: 'raster' },
      { id: 'dem-color-relief', type: 'color-relief' },
      { id: 'dem-hillshade', type: 'hillshade' },
      { id: 'efb-airways', type: 'line' },
      { id: 'efb-airways-label', type: 'symbol' },
      { id: 'efb-airports', type: 'symbol' },
    ],
    ['dem'],
  );
}

describe('synchroniser signature', () => {
  it('writes overrides sorted as key:value joined by bars, "{}" when empty, categories joined by bars', () => {
    const signature = styleSyncSignature(
      createInputs({ overrides: { nav_vor: false, airways: true }, airportCategories: { ifr: true, vfr: false, water: true } }),
    );
    expect(signature.overrides).toBe('airways:true|nav_vor:false');
    expect(signature.categories).toBe('true|false|true');
    expect(styleSyncSignature(createInputs()).overrides).toBe('{}');
  });

  it.each<[string, Partial<StyleSyncInputs>, string[]]>([
    ['the theme', { theme: 'dark' }, ['theme']],
    ['the preset', { preset: 'world' }, ['preset']],
    ['an override', { overrides: { amm: false } }, ['overrides']],
    ['a category', { airportCategories: { ifr: true, vfr: true, water: false } }, ['categories']],
    ['the band', { airwayBand: 'all' }, ['band']],
    ['what has data', { unavailable: { grid_mora: 'no-data' } }, ['unavailable']],
    ['nothing', {}, []],
  ])('changing %s marks only that as changed', (_name, patch, changed) => {
    const changes = diffStyleSyncSignatures(styleSyncSignature(createInputs()), styleSyncSignature(createInputs(patch)));
    const flagged = (['theme', 'preset', 'overrides', 'categories', 'band', 'unavailable'] as const).filter((key) => changes[key]);
    expect(flagged).toEqual(changed);
    expect(changes.previousPreset).toBe('ifr_high');
  });

  it('the first sync of a map changes everything', () => {
    const changes = diffStyleSyncSignatures(null, styleSyncSignature(createInputs()));
    expect(changes).toMatchObject({ theme: true, preset: true, overrides: true, categories: true, band: true, previousPreset: null });
  });
});

describe('synchroniser on a map', () => {
  it('does nothing when nothing changed, and a theme switch touches paint only', () => {
    const map = createStyledMap();
    const sync = createMapStyleSynchroniser(immediate);
    sync.sync(map.asMap(), createInputs());
    map.calls.length = 0;
    expect(sync.sync(map.asMap(), createInputs())).toBeNull();
    expect(map.calls).toEqual([]);
    sync.sync(map.asMap(), createInputs({ theme: 'dark' }));
    expect(map.calls.length).toBeGreaterThan(0);
    expect(map.calls.every((call) => call.startsWith('paint '))).toBe(true);
    expect(map.layers.get('background')?.paint['background-color']).toBe('#0d1117');
  });

  it('leaving a terrain preset switches terrain off and hides and zeroes the DEM layers; coming back uses 0.01', () => {
    const map = createStyledMap();
    const sync = createMapStyleSynchroniser(immediate);
    sync.sync(map.asMap(), createInputs({ preset: 'vfr_detailed' }));
    expect(map.terrain).toEqual({ source: 'dem', exaggeration: 0.01 });
    expect(map.layers.get('dem-hillshade')?.layout.visibility).toBe('visible');

    sync.sync(map.asMap(), createInputs({ preset: 'ifr_high' }));
    expect(map.terrain).toBeNull();
    for (const id of ['natural_earth', 'dem-color-relief', 'dem-hillshade']) expect(map.layers.get(id)?.layout.visibility).toBe('none');
    expect(map.layers.get('natural_earth')?.paint['raster-opacity']).toBe(0);
    expect(map.layers.get('dem-color-relief')?.paint['color-relief-opacity']).toBe(0);
    expect(map.layers.get('dem-hillshade')?.paint['hillshade-exaggeration']).toBe(0);
    expect(map.refreshedSources).toContain('dem');

    sync.sync(map.asMap(), createInputs({ preset: 'vfr_detailed' }));
    expect(map.terrain).toEqual({ source: 'dem', exaggeration: 0.01 });
  });

  it('takes the style terrain block when it has one', () => {
    const map = createFakeMap([], ['elevation']);
    const sync = createMapStyleSynchroniser(immediate);
    sync.setTerrainBlock(map.asMap(), { source: 'elevation', exaggeration: 1.2 });
    sync.sync(map.asMap(), createInputs({ preset: 'world' }));
    expect(map.terrain).toEqual({ source: 'elevation', exaggeration: 1.2 });
  });

  it('a group listed without data is hidden (and its filter cleared) without repainting, and shown again once it has data', () => {
    const map = createStyledMap();
    const sync = createMapStyleSynchroniser(immediate);
    sync.sync(map.asMap(), createInputs({ overrides: { airways: true } }));
    map.calls.length = 0;
    sync.sync(map.asMap(), createInputs({ overrides: { airways: true }, unavailable: { airways: 'no-data' } }));
    expect(map.layers.get('efb-airways')?.layout.visibility).toBe('none');
    expect(map.layers.get('efb-airways')?.filter).toBeNull();
    expect(map.calls.some((call) => call.startsWith('paint '))).toBe(false);
    sync.sync(map.asMap(), createInputs({ overrides: { airways: true } }));
    expect(map.layers.get('efb-airways')?.layout.visibility).toBe('visible');
  });

  it('with all categories off the airports keep no symbol; hiding the airports group clears the filter', () => {
    const map = createStyledMap();
    const sync = createMapStyleSynchroniser(immediate);
    const none = { ifr: false, vfr: false, water: false };
    sync.sync(map.asMap(), createInputs({ airportCategories: none }));
    expect(map.layers.get('efb-airports')?.filter).toEqual(NEVER_MATCHING_FILTER);
    sync.sync(map.asMap(), createInputs({ airportCategories: none, overrides: { airports: false } }));
    expect(map.layers.get('efb-airports')?.filter).toBeNull();
  });

  it('band "all" on ifr_high clears the airway filter on every airway layer; hiding airways clears it too', () => {
    const map = createStyledMap();
    const sync = createMapStyleSynchroniser(immediate);
    sync.sync(map.asMap(), createInputs());
    expect(map.layers.get('efb-airways-label')?.filter).toEqual(['!=', ['get', 'flight_level'], 'airway.low']);
    sync.sync(map.asMap(), createInputs({ airwayBand: 'all' }));
    expect(map.layers.get('efb-airways')?.filter).toBeNull();
    sync.sync(map.asMap(), createInputs({ airwayBand: 'ifr_low', overrides: { airways: false } }));
    expect(map.layers.get('efb-airways')?.filter).toBeNull();
  });

  it('a style lacking most layer ids and the terrain source syncs without error', () => {
    const map = createFakeMap([{ id: 'background', type: 'background' }]);
    const sync = createMapStyleSynchroniser(immediate);
    expect(() => sync.sync(map.asMap(), createInputs({ preset: 'vfr_simple', theme: 'dark' }))).not.toThrow();
    expect(map.terrain).toBeNull();
    expect(map.layers.get('background')?.layout.visibility).toBe('visible');
  });

  it('a map whose document came prepared is not painted again; a later theme switch paints it', () => {
    const map = createStyledMap();
    const sync = createMapStyleSynchroniser(immediate);
    sync.markApplied(map.asMap(), createInputs());
    expect(sync.sync(map.asMap(), createInputs())).toBeNull();
    expect(map.calls).toEqual([]);
    expect(sync.sync(map.asMap(), createInputs({ theme: 'dark' }))).toMatchObject({ theme: true, preset: false });
    expect(map.layers.get('background')?.paint['background-color']).toBe('#0d1117');
  });

  it('after a reset (a new style) everything is applied again', () => {
    const map = createStyledMap();
    const sync = createMapStyleSynchroniser(immediate);
    sync.sync(map.asMap(), createInputs());
    sync.reset(map.asMap());
    expect(sync.sync(map.asMap(), createInputs())).toMatchObject({ theme: true, preset: true, previousPreset: null });
  });
});
