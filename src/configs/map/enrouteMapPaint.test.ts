import { validateStyleMin } from '@maplibre/maplibre-gl-style-spec';
import { describe, expect, it } from 'vitest';
import { IFR_PAINT_TABLES, THEME_PAINT_TABLES, VFR_PAINT_TABLES, type PaintTable } from './enrouteMapPaint';

const TYPE_BY_PREFIX: [string, string][] = [
  ['fill-extrusion-', 'fill-extrusion'],
  ['color-relief-', 'color-relief'],
  ['background-', 'background'],
  ['hillshade-', 'hillshade'],
  ['raster-', 'raster'],
  ['fill-', 'fill'],
  ['line-', 'line'],
  ['icon-', 'symbol'],
  ['text-', 'symbol'],
];

const SOURCE_BY_TYPE: Record<string, string> = { raster: 'raster', hillshade: 'dem', 'color-relief': 'dem' };

/** A style with one layer per table row, typed by its paint properties, for the style validator. */
function createStyleOf(table: PaintTable) {
  const layers = Object.entries(table).map(([id, paint]) => {
    const first = Object.keys(paint)[0] ?? '';
    const type = TYPE_BY_PREFIX.find(([prefix]) => first.startsWith(prefix))?.[1] ?? 'fill';
    if (type === 'background') return { id, type, paint };
    const source = SOURCE_BY_TYPE[type] ?? 'vector';
    return { id, type, source, ...(source === 'vector' ? { 'source-layer': 'layer' } : {}), paint };
  });
  return {
    version: 8,
    sources: {
      vector: { type: 'vector', tiles: ['http://127.0.0.1/{z}/{x}/{y}.pbf'] },
      raster: { type: 'raster', tiles: ['http://127.0.0.1/{z}/{x}/{y}.png'] },
      dem: { type: 'raster-dem', tiles: ['http://127.0.0.1/{z}/{x}/{y}.png'] },
    },
    layers,
  };
}

const TABLES: [string, PaintTable][] = [
  ['light', THEME_PAINT_TABLES.light],
  ['dark', THEME_PAINT_TABLES.dark],
  ['IFR light', IFR_PAINT_TABLES.light],
  ['IFR dark', IFR_PAINT_TABLES.dark],
  ['VFR light', VFR_PAINT_TABLES.light],
  ['VFR dark', VFR_PAINT_TABLES.dark],
];

describe('paint tables', () => {
  it.each(TABLES)('the %s table passes the MapLibre style validator', (_name, table) => {
    const errors = validateStyleMin(createStyleOf(table) as Parameters<typeof validateStyleMin>[0]).map((error) => error.message);
    expect(errors).toEqual([]);
  });

  it('each row keeps to properties of one layer type', () => {
    for (const [, table] of TABLES) {
      for (const [id, paint] of Object.entries(table)) {
        const types = new Set(Object.keys(paint).map((name) => TYPE_BY_PREFIX.find(([prefix]) => name.startsWith(prefix))?.[1]));
        expect([...types], id).toHaveLength(1);
      }
    }
  });

  it('both themes paint the same properties of the same layers, so a theme switch leaves nothing of the other', () => {
    const shape = (table: PaintTable) => Object.fromEntries(Object.entries(table).map(([id, paint]) => [id, Object.keys(paint).sort()]));
    expect(shape(THEME_PAINT_TABLES.dark)).toEqual(shape(THEME_PAINT_TABLES.light));
    expect(shape(IFR_PAINT_TABLES.dark)).toEqual(shape(IFR_PAINT_TABLES.light));
    expect(shape(VFR_PAINT_TABLES.dark)).toEqual(shape(VFR_PAINT_TABLES.light));
  });
});
