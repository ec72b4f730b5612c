/** The layer ids of the enroute map style, its layer groups and presets. */

const ROAD_MEMBERS = [
  'motorway_link_casing',
  'service_track_casing',
  'link_casing',
  'secondary_tertiary_casing',
  'trunk_primary_casing',
  'motorway_casing',
  'motorway_link',
  'service_track',
  'link',
  'secondary_tertiary',
  'trunk_primary',
  'motorway',
  'major_rail',
  'major_rail_hatching',
  'transit_rail',
  'transit_rail_hatching',
] as const;

/** The tunnel, road and bridge layers (59). */
export const ROAD_LAYER_IDS: readonly string[] = [
  ...['tunnel_', 'road_', 'bridge_'].flatMap((prefix) => ROAD_MEMBERS.map((member) => prefix + member)),
  'tunnel_street_casing',
  'tunnel_path_pedestrian',
  'tunnel_minor',
  'road_area_pattern',
  'road_minor_casing',
  'road_path_pedestrian',
  'road_minor',
  'bridge_street_casing',
  'bridge_path_pedestrian_casing',
  'bridge_path_pedestrian',
  'bridge_street',
];

/** Land cover and land use layers (the IFR tables flatten them). */
export const LAND_LAYER_IDS: readonly string[] = [
  'park',
  'landuse_residential',
  'landcover_wood',
  'landcover_grass',
  'landcover_ice',
  'landcover_wetland',
  'landuse_pitch',
  'landuse_track',
  'landuse_cemetery',
  'landuse_hospital',
  'landuse_school',
  'landcover_sand',
];

/** The waterway line layers. */
export const WATERWAY_LAYER_IDS: readonly string[] = ['waterway_tunnel', 'waterway_river', 'waterway_other'];

/** The three airway layers; a band filter is set on all three alike. */
export const AIRWAY_LAYER_IDS = ['efb-airways', 'efb-airways-label', 'efb-airways-label-arraw'] as const;

/** The airport symbol layer that the category filter applies to. */
export const AIRPORT_LAYER_ID = 'efb-airports';

/** The layers that terrain presets show and the others hide and zero. */
export const DEM_LAYER_IDS = { naturalEarth: 'natural_earth', colorRelief: 'dem-color-relief', hillshade: 'dem-hillshade' } as const;

/** The outline layer no group holds: IFR presets hide it until the next style load. */
export const PARK_OUTLINE_LAYER_ID = 'park_outline';

/** The airport moving-map layers. */
export const AMM_LAYER_IDS: readonly string[] = [
  'amm-airport',
  'amm-airport-outline',
  'amm-apron',
  'amm-parking-position',
  'amm-hangars',
  'amm-fuel-station',
  'amm-taxiway',
  'amm-runway',
  'amm-runway-centerline',
  'amm-taxiway-line',
  'amm-park-line',
  'amm-terminal-base',
  'amm-hangars-label',
  'amm-fuel-station-label',
  'amm-taxiway-label',
  'amm-park-label',
  'amm-gate',
  'amm-runway-label',
  'amm-taxiway-sign',
];

/** The navaid, waypoint and airport label layers, hidden below zoom 5. */
export const POINT_LABEL_LAYER_IDS: readonly string[] = [
  'efb-vors',
  'efb-terminal-ndbs',
  'efb-enroute-ndbs',
  'efb-enroute-waypoints',
  'efb-enroute-waypoints-coordlike',
  'efb-terminal-waypoints',
  'efb-airports',
];

/** The 22 layer groups, in the order visibility is applied. */
export const LAYER_GROUP_KEYS = [
  'base_background',
  'base_hydro_ifr',
  'base_hydro_extended',
  'base_built',
  'base_boundaries',
  'base_aeroways',
  'base_roads',
  'base_labels_roads',
  'base_labels_places',
  'satellite_imagery',
  'airways',
  'nav_vor',
  'nav_ndb_terminal',
  'nav_ndb_enroute',
  'waypoints_enroute',
  'waypoints_terminal',
  'airports',
  'amm',
  'airspace_controlled',
  'airspace_restrictive',
  'airspace_fir_uir',
  'grid_mora',
] as const;

/** A layer group the user can show or hide. */
export type LayerGroupKey = (typeof LAYER_GROUP_KEYS)[number];

/** The layers of each group. */
export const LAYER_GROUPS: Readonly<Record<LayerGroupKey, readonly string[]>> = {
  base_background: ['background'],
  base_hydro_ifr: [...LAND_LAYER_IDS, ...WATERWAY_LAYER_IDS, 'water'],
  base_hydro_extended: [DEM_LAYER_IDS.colorRelief, DEM_LAYER_IDS.hillshade, DEM_LAYER_IDS.naturalEarth],
  base_built: ['building', 'building-3d'],
  base_boundaries: ['boundary_3', 'boundary_2', 'boundary_disputed'],
  base_aeroways: ['aeroway_fill', 'aeroway_runway', 'aeroway_taxiway'],
  base_roads: ROAD_LAYER_IDS,
  base_labels_roads: [
    'road_one_way_arrow',
    'road_one_way_arrow_opposite',
    'highway-name-path',
    'highway-name-minor',
    'highway-name-major',
    'highway-shield-non-us',
    'highway-shield-us-interstate',
    'road_shield_us',
  ],
  base_labels_places: ['waterway_line_label', 'water_name_point_label', 'water_name_line_label', 'airport', 'place_city', 'place_town'],
  satellite_imagery: ['satellite-imagery'],
  airways: AIRWAY_LAYER_IDS,
  nav_vor: ['efb-vors', 'efb-vors-compass-rose'],
  nav_ndb_terminal: ['efb-terminal-ndbs'],
  nav_ndb_enroute: ['efb-enroute-ndbs'],
  waypoints_enroute: ['efb-enroute-waypoints', 'efb-enroute-waypoints-coordlike'],
  waypoints_terminal: ['efb-terminal-waypoints'],
  airports: [AIRPORT_LAYER_ID],
  amm: AMM_LAYER_IDS,
  airspace_controlled: ['efb-controlled-airspace-line', 'efb-controlled-airspace-label'],
  airspace_restrictive: ['efb-restrictive-airspace-line', 'efb-restrictive-airspace-fill', 'efb-restrictive-airspace-label'],
  airspace_fir_uir: ['efb-fir-uir-line', 'efb-fir-uir-label'],
  grid_mora: ['efb-grid-mora-outline'],
};

/** True for the 22 group keys. */
export function isLayerGroupKey(value: unknown): value is LayerGroupKey {
  return typeof value === 'string' && (LAYER_GROUP_KEYS as readonly string[]).includes(value);
}

const NON_ANCHOR_GROUPS: ReadonlySet<LayerGroupKey> = new Set([
  'base_background',
  'base_hydro_ifr',
  'base_hydro_extended',
  'base_built',
  'base_roads',
  'base_labels_roads',
  'base_labels_places',
  'satellite_imagery',
]);

/** Layers below the first of which (in style order) weather layers go. */
export const OVERLAY_ANCHOR_LAYER_IDS: ReadonlySet<string> = new Set(
  LAYER_GROUP_KEYS.filter((group) => !NON_ANCHOR_GROUPS.has(group)).flatMap((group) => LAYER_GROUPS[group]),
);

/** The six presets, in menu order. */
export const MAP_PRESET_KEYS = ['ifr_high', 'ifr_low', 'vfr_simple', 'vfr_detailed', 'world', 'satellite'] as const;

/** One of the six presets. */
export type MapPresetKey = (typeof MAP_PRESET_KEYS)[number];

/** The airway filter a preset or band selects. */
export type AirwayFilterKind = 'high' | 'low';

/** A preset's definition. */
export interface MapPreset {
  key: MapPresetKey;
  id: string;
  /** Locale key of its menu label. */
  labelKey: string;
  terrain: boolean;
  airwayFilter: AirwayFilterKind | null;
  visibleGroups: ReadonlySet<LayerGroupKey>;
}

const HYDRO: LayerGroupKey[] = ['base_background', 'base_hydro_ifr'];
const BASE_EXTENDED: LayerGroupKey[] = ['base_hydro_extended', 'base_built', 'base_boundaries', 'base_aeroways'];
const BASE_DETAILED: LayerGroupKey[] = ['base_roads', 'base_labels_roads', 'base_labels_places'];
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

function preset(
  key: MapPresetKey,
  id: string,
  labelKey: string,
  terrain: boolean,
  airwayFilter: AirwayFilterKind | null,
  groups: LayerGroupKey[],
): MapPreset {
  return { key, id, labelKey, terrain, airwayFilter, visibleGroups: new Set(groups) };
}

/** The presets by key. */
export const MAP_PRESETS: Readonly<Record<MapPresetKey, MapPreset>> = {
  ifr_high: preset('ifr_high', 'ifr-high', 'enroute.mapPresets.ifrHigh', false, 'high', [...HYDRO, ...AERONAUTICAL]),
  ifr_low: preset('ifr_low', 'ifr-low', 'enroute.mapPresets.ifrLow', false, 'low', [...HYDRO, ...AERONAUTICAL]),
  vfr_simple: preset('vfr_simple', 'vfr-simple', 'enroute.mapPresets.vfrSimple', true, null, [
    ...HYDRO,
    ...BASE_EXTENDED,
    ...AERONAUTICAL,
    'waypoints_terminal',
  ]),
  vfr_detailed: preset('vfr_detailed', 'vfr', 'enroute.mapPresets.vfrDetailed', true, null, [
    ...HYDRO,
    ...BASE_EXTENDED,
    ...BASE_DETAILED,
    ...AERONAUTICAL,
    'waypoints_terminal',
  ]),
  world: preset('world', 'world-map', 'enroute.mapPresets.world', true, null, [...HYDRO, ...BASE_EXTENDED, ...BASE_DETAILED]),
  satellite: preset('satellite', 'satellite', 'enroute.mapPresets.satellite', false, null, [
    'base_background',
    'satellite_imagery',
    ...AERONAUTICAL,
    'waypoints_terminal',
  ]),
};

/**
 * What Satellite shows without imagery: the vector base under the aeronautical groups, as the
 * IFR presets draw it (with the boundaries, which the imagery would otherwise show).
 */
export const SATELLITE_FALLBACK_GROUPS: ReadonlySet<LayerGroupKey> = new Set<LayerGroupKey>([
  ...HYDRO,
  'base_boundaries',
  ...AERONAUTICAL,
  'waypoints_terminal',
]);

/** Why the back-end has nothing to draw for a group: no data imported, or no service set up. */
export type LayerGroupUnavailability = 'no-data' | 'not-configured';

/** The groups without data, each with its reason; a group not listed is available. */
export type UnavailableLayerGroups = Readonly<Partial<Record<LayerGroupKey, LayerGroupUnavailability>>>;

/** Every group available. */
export const NO_UNAVAILABLE_GROUPS: UnavailableLayerGroups = Object.freeze({});

/** True for the six preset keys. */
export function isMapPresetKey(value: unknown): value is MapPresetKey {
  return typeof value === 'string' && (MAP_PRESET_KEYS as readonly string[]).includes(value);
}

/** The preset with an external id ("vfr-detailed" and "vfr-simple" too), or null. */
export function presetKeyFromId(id: string): MapPresetKey | null {
  if (id === 'vfr-detailed') return 'vfr_detailed';
  return MAP_PRESET_KEYS.find((key) => MAP_PRESETS[key].id === id) ?? null;
}

/** True for the presets that switch terrain on. */
export function isTerrainPreset(key: MapPresetKey | null | undefined): boolean {
  return key !== null && key !== undefined && MAP_PRESETS[key].terrain;
}

/** True for the presets that use the IFR paint tables. */
export function isIfrPreset(key: MapPresetKey): boolean {
  return key === 'ifr_high' || key === 'ifr_low';
}

/** True for the presets that use the VFR paint tables. */
export function isVfrPreset(key: MapPresetKey): boolean {
  return key === 'vfr_simple' || key === 'vfr_detailed';
}
