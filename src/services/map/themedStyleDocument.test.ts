import type { StyleSpecification } from 'maplibre-gl';
import { describe, expect, it } from 'vitest';
import { THEME_PAINT_TABLES } from '../../configs/map/enrouteMapPaint';
import { createMapStyleSynchroniser, type RepaintScheduler, type StyleSyncInputs } from './mapStyleSync';
import { createFakeMap } from './testing/createFakeMap';
import { themedStyleDocument } from './themedStyleDocument';

function createInputs(patch: Partial<StyleSyncInputs> = {}): StyleSyncInputs {
  return { theme: 'light', preset: 'ifr_high', overrides: {}, airportCategories: { ifr: true, vfr: true, water: true }, airwayBand: 'preset', ...patch };
}

/** A served style in miniature: the service's own paint on every layer, a terrain block, one layer the interface does not know. */
function createServedStyle(): StyleSpecification {
  const vector = (id: string, type: 'fill' | 'line' | 'symbol', paint: Record<string, unknown> = {}) => ({ id, type, source: 'tiles', 'source-layer': 'x', paint });
  return {
    version: 8,
    sources: {
      tiles: { type: 'vector', url: 'http://127.0.0.1/tiles.json' },
      dem: { type: 'raster-dem', tiles: ['http://127.0.0.1/{z}/{x}/{y}.png'] },
      ne: { type: 'raster', tiles: ['http://127.0.0.1/ne/{z}/{x}/{y}.png'] },
    },
    terrain: { source: 'dem', exaggeration: 1.5 },
    layers: [
      { id: 'background', type: 'background', paint: { 'background-color': '#123456' } },
      { id: 'natural_earth', type: 'raster', source: 'ne', paint: { 'raster-opacity': 0.9 } },
      { id: 'dem-color-relief', type: 'color-relief', source: 'dem', paint: { 'color-relief-opacity': 0.9 } },
      { id: 'dem-hillshade', type: 'hillshade', source: 'dem' },
      vector('water', 'fill', { 'fill-color': '#00f', 'fill-antialias': false }),
      vector('landcover_wetland', 'fill', { 'fill-pattern': 'wetland' }),
      vector('park_outline', 'line'),
      vector('efb-airways', 'line', { 'line-color': '#000' }),
      vector('efb-airways-label-arraw', 'symbol'),
      vector('efb-airports', 'symbol', { 'text-color': '#000' }),
      vector('amm-runway', 'fill', { 'fill-color': '#5B6770' }),
      vector('service-only', 'line', { 'line-color': '#f00' }),
    ],
  };
}

const immediate: RepaintScheduler = { frame: (callback) => callback(), after: (_ms, callback) => callback() };

/** What the live synchroniser makes of the served style on a freshly loaded map (which starts without paint). */
function syncedLive(style: StyleSpecification, inputs: StyleSyncInputs) {
  const map = createFakeMap(
    style.layers.map((layer) => ({ id: layer.id, type: layer.type, ...('source' in layer ? { source: layer.source } : {}) })),
    Object.keys(style.sources),
  );
  const sync = createMapStyleSynchroniser(immediate);
  sync.setTerrainBlock(map.asMap(), style.terrain);
  sync.sync(map.asMap(), inputs);
  return map;
}

describe('themed style document', () => {
  it.each<[string, Partial<StyleSyncInputs>]>([
    ['light IFR high', {}],
    ['dark IFR low, airport categories off', { theme: 'dark', preset: 'ifr_low', airportCategories: { ifr: false, vfr: false, water: false } }],
    ['dark VFR detailed', { theme: 'dark', preset: 'vfr_detailed' }],
    ['light world with airways shown at all altitudes', { preset: 'world', overrides: { airways: true }, airwayBand: 'all' }],
    ['light satellite', { preset: 'satellite' }],
    ['light satellite without imagery, airways without data', { preset: 'satellite', unavailable: { satellite_imagery: 'not-configured', airways: 'no-data' } }],
  ])('%s: the document holds what the live synchroniser would apply after the load', (_name, patch) => {
    const style = createServedStyle();
    const inputs = createInputs(patch);
    const themed = themedStyleDocument(style, inputs);
    const live = syncedLive(style, inputs);
    for (const layer of themed.layers) {
      const applied = live.layers.get(layer.id);
      // A null the map was given clears the property, as the document's missing one does.
      const livePaint = Object.fromEntries(Object.entries(applied?.paint ?? {}).filter(([, value]) => value !== null));
      expect(layer.paint ?? {}, layer.id).toEqual(livePaint);
      expect(layer.layout?.visibility, layer.id).toEqual(applied?.layout.visibility);
      expect('filter' in layer ? layer.filter : undefined, layer.id).toEqual(applied?.filter ?? undefined);
    }
    expect(themed.terrain ?? null).toEqual(live.terrain);
  });

  it("drops the service's paint, keeps its ids, sources and layout, and leaves the served document as it was", () => {
    const style = createServedStyle();
    const before = structuredClone(style);
    const themed = themedStyleDocument(style, createInputs({ theme: 'dark', preset: 'vfr_detailed' }));
    expect(style).toEqual(before);
    expect(themed.layers.map((layer) => layer.id)).toEqual(style.layers.map((layer) => layer.id));
    expect(themed.sources).toEqual(style.sources);
    const paintOf = (id: string) => themed.layers.find((layer) => layer.id === id)?.paint;
    expect(paintOf('water')).toEqual(THEME_PAINT_TABLES.dark.water);
    expect(paintOf('amm-runway')).toEqual(THEME_PAINT_TABLES.dark['amm-runway']);
    expect(paintOf('service-only')).toEqual({});
    expect(themed.terrain).toEqual({ source: 'dem', exaggeration: 1.5 });
  });
});
