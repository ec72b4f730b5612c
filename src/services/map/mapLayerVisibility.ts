import type { ExpressionSpecification, FilterSpecification } from 'maplibre-gl';
import {
  MAP_PRESETS,
  NO_UNAVAILABLE_GROUPS,
  SATELLITE_FALLBACK_GROUPS,
  isMapPresetKey,
  type AirwayFilterKind,
  type LayerGroupKey,
  type MapPresetKey,
  type UnavailableLayerGroups,
} from '../../configs/map/enrouteMapLayers';
import type { AirportCategories, AirwayBand, LayerGroupOverrides } from '../../types/enrouteMap';

/**
 * The groups a preset shows by default; an unknown key gets `ifr_high`'s. Satellite without
 * imagery keeps the vector base under its groups rather than an empty background.
 */
export function presetVisibleGroups(preset: string, unavailable: UnavailableLayerGroups = NO_UNAVAILABLE_GROUPS): ReadonlySet<LayerGroupKey> {
  const key = isMapPresetKey(preset) ? preset : 'ifr_high';
  if (key === 'satellite' && unavailable.satellite_imagery !== undefined) return SATELLITE_FALLBACK_GROUPS;
  return MAP_PRESETS[key].visibleGroups;
}

/**
 * A group without data is hidden, whatever the preset or the user's override say (a ticked box
 * over nothing would read as "there is none here"). Otherwise the override wins when there is
 * one, else the preset decides.
 */
export function isLayerGroupVisible(
  group: LayerGroupKey,
  preset: string,
  overrides: LayerGroupOverrides,
  unavailable: UnavailableLayerGroups = NO_UNAVAILABLE_GROUPS,
): boolean {
  if (unavailable[group] !== undefined) return false;
  const override = overrides[group];
  return override ?? presetVisibleGroups(preset, unavailable).has(group);
}

/** The airway filter that the band (and, for "preset", the preset) selects. */
export function airwayFilterKind(band: AirwayBand, preset: MapPresetKey): AirwayFilterKind | null {
  switch (band) {
    case 'all':
      return null;
    case 'ifr_high':
      return 'high';
    case 'ifr_low':
      return 'low';
    case 'preset':
      return MAP_PRESETS[preset]?.airwayFilter ?? null;
  }
}

/** "high" keeps what is not low-level, "low" what is not high-level; features without a level stay. */
export function airwayFilterExpression(kind: AirwayFilterKind): FilterSpecification {
  const excluded = kind === 'high' ? 'airway.low' : 'airway.high';
  return ['!=', ['get', 'flight_level'], excluded];
}

/**
 * Never matches: what the airport layer gets with every category off. The 1 is wrapped in
 * `literal` because the renderer reads a bare `["==", 1, 0]` as the legacy filter syntax and
 * rejects it (a legacy comparison needs a property name).
 */
export const NEVER_MATCHING_FILTER: FilterSpecification = ['==', ['literal', 1], 0];

const AIRPORT_ICON_KEY: ExpressionSpecification = ['to-string', ['coalesce', ['get', 'icon-type'], ['get', 'icon-image']]];

/** The airport layer's filter: null with all categories on, a never-matching one with none. */
export function airportCategoryFilter(categories: AirportCategories): FilterSpecification | null {
  if (categories.ifr && categories.vfr && categories.water) return null;
  const keys = [
    ...(categories.ifr ? ['airport.hard_ifr'] : []),
    ...(categories.vfr ? ['airport.hard_vfr', 'airport.soft'] : []),
    ...(categories.water ? ['airport.water'] : []),
  ];
  if (keys.length === 0) return NEVER_MATCHING_FILTER;
  return ['match', AIRPORT_ICON_KEY, keys, true, false];
}

/** True when the user changed anything the preset decides: an override, the band, or a category off. */
export function hasLayerCustomisations(overrides: LayerGroupOverrides, band: AirwayBand, categories: AirportCategories): boolean {
  return Object.keys(overrides).length > 0 || band !== 'preset' || !categories.ifr || !categories.vfr || !categories.water;
}
