import { featureFilter } from '@maplibre/maplibre-gl-style-spec';
import { describe, expect, it } from 'vitest';
import {
  LAYER_GROUP_KEYS,
  MAP_PRESET_KEYS,
  type LayerGroupKey,
  type MapPresetKey,
  type UnavailableLayerGroups,
} from '../../configs/map/enrouteMapLayers';
import {
  NEVER_MATCHING_FILTER,
  airportCategoryFilter,
  airwayFilterExpression,
  airwayFilterKind,
  isLayerGroupVisible,
} from './mapLayerVisibility';
import type { AirportCategories, AirwayBand } from '../../types/enrouteMap';

const AERONAUTICAL: LayerGroupKey[] = [
  'airspace_controlled',
  'airspace_restrictive',
  'airspace_fir_uir',
  'grid_mora',
  'airways',
  'nav_vor',
  'nav_ndb_terminal',
  'nav_ndb_enroute',
  'waypoints_enroute',
  'airports',
  'amm',
];
const EXTENDED: LayerGroupKey[] = ['base_hydro_extended', 'base_built', 'base_boundaries', 'base_aeroways'];
const DETAILED: LayerGroupKey[] = ['base_roads', 'base_labels_roads', 'base_labels_places'];
const HYDRO: LayerGroupKey[] = ['base_background', 'base_hydro_ifr'];

/** The visible groups of each preset, written out from the preset table. */
const EXPECTED_VISIBLE: Record<MapPresetKey, LayerGroupKey[]> = {
  ifr_high: [...HYDRO, ...AERONAUTICAL],
  ifr_low: [...HYDRO, ...AERONAUTICAL],
  vfr_simple: [...HYDRO, ...EXTENDED, ...AERONAUTICAL, 'waypoints_terminal'],
  vfr_detailed: [...HYDRO, ...EXTENDED, ...DETAILED, ...AERONAUTICAL, 'waypoints_terminal'],
  world: [...HYDRO, ...EXTENDED, ...DETAILED],
  satellite: ['base_background', 'satellite_imagery', ...AERONAUTICAL, 'waypoints_terminal'],
};

function visibleGroups(preset: string, overrides = {}, unavailable: UnavailableLayerGroups = {}): LayerGroupKey[] {
  return LAYER_GROUP_KEYS.filter((group) => isLayerGroupVisible(group, preset, overrides, unavailable));
}

function createFeature(properties: Record<string, unknown>) {
  return { type: 2 as const, properties, geometry: [] };
}

function keeps(filter: ReturnType<typeof airportCategoryFilter>, properties: Record<string, unknown>): boolean {
  if (filter === null) return true;
  return featureFilter(filter, 'layers[0].filter').filter({ zoom: 8 }, createFeature(properties));
}

describe('group visibility', () => {
  it.each(MAP_PRESET_KEYS)('preset %s shows exactly its groups', (preset) => {
    expect(new Set(visibleGroups(preset))).toEqual(new Set(EXPECTED_VISIBLE[preset]));
  });

  it('an override wins over the preset either way', () => {
    const groups = visibleGroups('world', { airways: true, base_roads: false });
    expect(groups).toContain('airways');
    expect(groups).not.toContain('base_roads');
  });

  it('an unknown preset shows the groups of ifr_high', () => {
    expect(visibleGroups('foo')).toEqual(visibleGroups('ifr_high'));
  });

  it('VFR Detailed adds exactly roads, road labels and place labels to VFR Simple', () => {
    const simple = new Set(visibleGroups('vfr_simple'));
    expect(visibleGroups('vfr_detailed').filter((group) => !simple.has(group))).toEqual(DETAILED);
  });
});

describe('groups without data', () => {
  const airspaceMissing: UnavailableLayerGroups = { airspace_restrictive: 'no-data', grid_mora: 'no-data' };

  it.each(MAP_PRESET_KEYS)('on %s a listed group is hidden and every other group follows the preset', (preset) => {
    const expected = EXPECTED_VISIBLE[preset].filter((group) => group !== 'airspace_restrictive' && group !== 'grid_mora');
    // Satellite without its imagery is a case of its own (below); here imagery is available.
    expect(new Set(visibleGroups(preset, {}, airspaceMissing))).toEqual(new Set(expected));
  });

  it.each<[string, Record<string, boolean>]>([
    ['by the preset', {}],
    ['by an override', { airspace_restrictive: true }],
  ])('stays hidden when shown %s', (_case, overrides) => {
    expect(isLayerGroupVisible('airspace_restrictive', 'ifr_high', overrides, airspaceMissing)).toBe(false);
    expect(isLayerGroupVisible('airspace_controlled', 'ifr_high', overrides, airspaceMissing)).toBe(true);
  });

  it('Satellite without imagery keeps the vector base under its groups', () => {
    const groups = visibleGroups('satellite', {}, { satellite_imagery: 'not-configured' });
    expect(new Set(groups)).toEqual(
      new Set([...HYDRO, 'base_boundaries', ...AERONAUTICAL, 'waypoints_terminal']),
    );
    // Other presets do not change with the imagery.
    expect(visibleGroups('ifr_high', {}, { satellite_imagery: 'not-configured' })).toEqual(visibleGroups('ifr_high'));
  });
});

describe('airway filters', () => {
  it.each<[AirwayBand, MapPresetKey, 'high' | 'low' | null]>([
    ['preset', 'ifr_high', 'high'],
    ['preset', 'ifr_low', 'low'],
    ['preset', 'vfr_detailed', null],
    ['all', 'ifr_high', null],
    ['ifr_high', 'world', 'high'],
    ['ifr_low', 'ifr_high', 'low'],
  ])('band %s on %s filters %s', (band, preset, expected) => {
    expect(airwayFilterKind(band, preset)).toBe(expected);
  });

  it.each([
    ['high', 'airway.high', true],
    ['high', 'airway.low', false],
    ['high', undefined, true],
    ['low', 'airway.low', true],
    ['low', 'airway.high', false],
  ] as const)('the %s filter on flight_level %s keeps it: %s', (kind, level, kept) => {
    const properties = level === undefined ? {} : { flight_level: level };
    expect(keeps(airwayFilterExpression(kind), properties)).toBe(kept);
  });
});

describe('airport category filter', () => {
  const ALL: AirportCategories = { ifr: true, vfr: true, water: true };

  it.each<[Partial<AirportCategories>, string[]]>([
    [{}, ['airport.hard_ifr', 'airport.hard_vfr', 'airport.soft', 'airport.water']],
    [{ ifr: false }, ['airport.hard_vfr', 'airport.soft', 'airport.water']],
    [{ vfr: false }, ['airport.hard_ifr', 'airport.water']],
    [{ vfr: false, water: false }, ['airport.hard_ifr']],
    [{ ifr: false, vfr: false, water: false }, []],
  ])('categories off %j keep %j', (off, kept) => {
    const filter = airportCategoryFilter({ ...ALL, ...off });
    const keys = ['airport.hard_ifr', 'airport.hard_vfr', 'airport.soft', 'airport.water'];
    expect(keys.filter((key) => keeps(filter, { 'icon-type': key }))).toEqual(kept);
  });

  it('all categories on means no filter, none on the never-matching one', () => {
    expect(airportCategoryFilter(ALL)).toBeNull();
    expect(airportCategoryFilter({ ifr: false, vfr: false, water: false })).toEqual(NEVER_MATCHING_FILTER);
  });

  it('falls back to icon-image when a feature has no icon-type', () => {
    const filter = airportCategoryFilter({ ...ALL, water: false });
    expect(keeps(filter, { 'icon-image': 'airport.water' })).toBe(false);
    expect(keeps(filter, { 'icon-image': 'airport.soft' })).toBe(true);
  });
});
