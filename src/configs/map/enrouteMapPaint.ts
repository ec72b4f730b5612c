import type { AppTheme } from '../../types/theme';
import { LAND_LAYER_IDS, POINT_LABEL_LAYER_IDS, WATERWAY_LAYER_IDS } from './enrouteMapLayers';

/** Paint property values by layer id. */
export type PaintTable = Readonly<Record<string, Readonly<Record<string, unknown>>>>;

type Stop = readonly [number, number];

/** An exponential zoom ramp (base 1.2) of line widths. */
function roadWidth(...stops: Stop[]): unknown {
  return ['interpolate', ['exponential', 1.2], ['zoom'], ...stops.flat()];
}

/** Stepped relief colours as a colour ramp: each band starts 0.1 m above the previous limit. */
function steppedRelief(bands: readonly (readonly [number, string])[], above: string, floor: number, ceiling: number): unknown {
  const stops: (number | string)[] = [];
  let previousLimit = floor;
  bands.forEach(([limit, colour], index) => {
    stops.push(index === 0 ? floor : previousLimit + 0.1, colour, limit, colour);
    previousLimit = limit;
  });
  stops.push(previousLimit + 0.1, above, ceiling, above);
  return ['interpolate', ['linear'], ['elevation'], ...stops];
}

const LIGHT_RELIEF = steppedRelief(
  [
    [0, '#87ad86'],
    [300, '#80b280'],
    [600, '#b4cd98'],
    [1000, '#e0d7b6'],
    [1500, '#e0c884'],
    [2200, '#caad73'],
    [3000, '#b98d5e'],
    [4000, '#a66a44'],
    [5200, '#985d47'],
    [6200, '#c3a29e'],
    [7600, '#f0ece1'],
  ],
  '#ffffff',
  -1000,
  10_000,
);

/** An exponential zoom ramp of line widths with its own base. */
function zoomWidth(base: number, ...stops: Stop[]): unknown {
  return ['interpolate', ['exponential', base], ['zoom'], ...stops.flat()];
}

const RIVER_WIDTH = zoomWidth(1.2, [4, 0.4], [10, 1.2], [20, 6]);
const STATE_BOUNDARY_WIDTH = zoomWidth(1.4, [3, 0.4], [6, 0.8], [12, 2]);
const COUNTRY_BOUNDARY_WIDTH = zoomWidth(1.2, [0, 0.6], [4, 1.4], [5, 2], [12, 8]);
const AEROWAY_RUNWAY_WIDTH = zoomWidth(1.2, [8, 1], [11, 3], [20, 16]);
const AEROWAY_TAXIWAY_WIDTH = zoomWidth(1.2, [12, 0.5], [20, 6]);

const MAJOR_CASING = roadWidth([5, 0.4], [6, 0.7], [7, 1.75], [20, 22]);
const MAJOR_FILL = roadWidth([5, 0], [7, 1], [20, 18]);
const MINOR_CASING = roadWidth([12, 0.5], [13, 1], [14, 4], [20, 15]);
const MINOR_FILL = roadWidth([13.5, 0], [14, 2.5], [20, 11.5]);
const PATH_WIDTH = roadWidth([15, 1.2], [20, 4]);
const RAIL_WIDTH = roadWidth([14, 0.4], [15, 0.75], [20, 2]);

interface RoadColours {
  majorCasing: string;
  minorCasing: string;
  motorway: string;
  trunkPrimary: string;
  secondaryTertiary: string;
  minor: string;
  path: string;
  rail: string;
  transitRail: string;
}

/** The tunnel, road and bridge series in one colour scheme. */
function roadPaint(colours: RoadColours): Record<string, Record<string, unknown>> {
  const table: Record<string, Record<string, unknown>> = {};
  for (const prefix of ['tunnel_', 'road_', 'bridge_']) {
    const dashed = prefix === 'tunnel_' ? { 'line-dasharray': [0.5, 0.25] } : {};
    table[`${prefix}motorway_link_casing`] = { 'line-color': colours.majorCasing, 'line-width': MINOR_CASING, ...dashed };
    table[`${prefix}service_track_casing`] = { 'line-color': colours.minorCasing, 'line-width': MINOR_CASING, ...dashed };
    table[`${prefix}link_casing`] = { 'line-color': colours.majorCasing, 'line-width': MINOR_CASING, ...dashed };
    table[`${prefix}secondary_tertiary_casing`] = { 'line-color': colours.majorCasing, 'line-width': MAJOR_CASING, ...dashed };
    table[`${prefix}trunk_primary_casing`] = { 'line-color': colours.majorCasing, 'line-width': MAJOR_CASING, ...dashed };
    table[`${prefix}motorway_casing`] = { 'line-color': colours.majorCasing, 'line-width': MAJOR_CASING, ...dashed };
    table[`${prefix}motorway_link`] = { 'line-color': colours.motorway, 'line-width': MINOR_FILL };
    table[`${prefix}service_track`] = { 'line-color': colours.minor, 'line-width': MINOR_FILL };
    table[`${prefix}link`] = { 'line-color': colours.trunkPrimary, 'line-width': MINOR_FILL };
    table[`${prefix}secondary_tertiary`] = { 'line-color': colours.secondaryTertiary, 'line-width': MAJOR_FILL };
    table[`${prefix}trunk_primary`] = { 'line-color': colours.trunkPrimary, 'line-width': MAJOR_FILL };
    table[`${prefix}motorway`] = { 'line-color': colours.motorway, 'line-width': MAJOR_FILL };
    table[`${prefix}major_rail`] = { 'line-color': colours.rail, 'line-width': RAIL_WIDTH };
    table[`${prefix}major_rail_hatching`] = { 'line-color': colours.rail, 'line-dasharray': [0.2, 8], 'line-width': RAIL_WIDTH };
    table[`${prefix}transit_rail`] = { 'line-color': colours.transitRail, 'line-width': RAIL_WIDTH };
    table[`${prefix}transit_rail_hatching`] = { 'line-color': colours.transitRail, 'line-dasharray': [0.2, 8], 'line-width': RAIL_WIDTH };
  }
  Object.assign(table, {
    tunnel_street_casing: { 'line-color': colours.minorCasing, 'line-width': MINOR_CASING },
    tunnel_path_pedestrian: { 'line-color': colours.path, 'line-width': PATH_WIDTH, 'line-dasharray': [1, 0.75] },
    tunnel_minor: { 'line-color': colours.minor, 'line-width': MINOR_FILL },
    road_area_pattern: { 'fill-opacity': 1 },
    road_minor_casing: { 'line-color': colours.minorCasing, 'line-width': MINOR_CASING },
    road_path_pedestrian: { 'line-color': colours.path, 'line-width': PATH_WIDTH, 'line-dasharray': [1, 0.5] },
    road_minor: { 'line-color': colours.minor, 'line-width': MINOR_FILL },
    bridge_street_casing: { 'line-color': colours.minorCasing, 'line-width': MINOR_CASING },
    bridge_path_pedestrian_casing: { 'line-color': colours.minorCasing, 'line-width': roadWidth([15, 2], [20, 7]) },
    bridge_path_pedestrian: { 'line-color': colours.path, 'line-width': PATH_WIDTH, 'line-dasharray': [1, 0.3] },
    bridge_street: { 'line-color': colours.minor, 'line-width': MINOR_FILL },
  });
  return table;
}

interface LabelColours {
  water: string;
  waterHalo: string;
  highwayMinor: string;
  highwayMajor: string;
  highwayHalo: string;
  airport: string;
  airportHalo: string;
  place: string;
  placeHalo: string;
  shield: string;
}

function labelPaint(colours: LabelColours): Record<string, Record<string, unknown>> {
  const water = { 'text-color': colours.water, 'text-halo-color': colours.waterHalo, 'text-halo-width': 1.5 };
  const minor = { 'text-color': colours.highwayMinor, 'text-halo-color': colours.highwayHalo, 'text-halo-width': 1 };
  const major = { 'text-color': colours.highwayMajor, 'text-halo-color': colours.highwayHalo, 'text-halo-width': 1 };
  return {
    road_one_way_arrow: { 'icon-opacity': 0.5 },
    road_one_way_arrow_opposite: { 'icon-opacity': 0.5 },
    'highway-name-path': minor,
    'highway-name-minor': minor,
    'highway-name-major': major,
    'highway-shield-non-us': { 'text-color': colours.shield },
    'highway-shield-us-interstate': { 'text-color': colours.shield },
    road_shield_us: { 'text-color': colours.shield },
    waterway_line_label: water,
    water_name_point_label: water,
    water_name_line_label: water,
    airport: { 'text-color': colours.airport, 'text-halo-color': colours.airportHalo, 'text-halo-width': 1.2 },
    place_city: { 'text-color': colours.place, 'text-halo-color': colours.placeHalo, 'text-halo-width': 1.5 },
    place_town: { 'text-color': colours.place, 'text-halo-color': colours.placeHalo, 'text-halo-width': 1.2 },
  };
}

const LIGHT_BASE: PaintTable = {
  background: { 'background-color': '#f8f4f0', 'background-opacity': 1 },
  // The brightness limits are the renderer's defaults, named so that leaving the dark theme resets them.
  natural_earth: {
    'raster-opacity': ['interpolate', ['exponential', 1.5], ['zoom'], 0, 0.6, 6, 0.1],
    'raster-brightness-min': 0,
    'raster-brightness-max': 1,
  },
  'satellite-imagery': { 'raster-opacity': 1 },
  park: { 'fill-color': '#d8e8c8', 'fill-opacity': 0.7, 'fill-outline-color': 'rgba(95, 208, 100, 1)' },
  park_outline: { 'line-color': 'rgba(159, 183, 118, 0.69)', 'line-dasharray': [0.5, 1] },
  landuse_residential: { 'fill-color': 'hsla(30, 19%, 90%, 0.4)', 'fill-opacity': 1, 'fill-outline-color': 'hsla(30, 19%, 90%, 0.4)' },
  landcover_wood: { 'fill-color': 'hsla(98, 61%, 72%, 0.7)', 'fill-opacity': 0.4, 'fill-outline-color': 'hsla(98, 61%, 72%, 0.7)' },
  landcover_grass: { 'fill-color': 'rgba(176, 213, 154, 1)', 'fill-opacity': 0.3, 'fill-outline-color': 'rgba(176, 213, 154, 1)' },
  landcover_ice: { 'fill-color': 'rgba(224, 236, 236, 1)', 'fill-opacity': 1, 'fill-outline-color': 'rgba(224, 236, 236, 1)' },
  landcover_wetland: { 'fill-color': 'rgba(217, 232, 211, 1)', 'fill-opacity': 0.8, 'fill-outline-color': 'rgba(217, 232, 211, 1)' },
  landuse_pitch: { 'fill-color': 'rgba(211, 226, 198, 1)', 'fill-opacity': 1, 'fill-outline-color': 'rgba(211, 226, 198, 1)' },
  landuse_track: { 'fill-color': 'rgba(232, 222, 208, 1)', 'fill-opacity': 1, 'fill-outline-color': 'rgba(232, 222, 208, 1)' },
  landuse_cemetery: { 'fill-color': 'hsl(75, 37%, 81%)', 'fill-opacity': 1, 'fill-outline-color': 'hsl(75, 37%, 81%)' },
  landuse_hospital: { 'fill-color': '#fde', 'fill-opacity': 1, 'fill-outline-color': '#fde' },
  landuse_school: { 'fill-color': 'rgb(236,238,204)', 'fill-opacity': 1, 'fill-outline-color': 'rgb(236,238,204)' },
  landcover_sand: { 'fill-color': 'rgba(247, 239, 195, 1)', 'fill-opacity': 1, 'fill-outline-color': 'rgba(247, 239, 195, 1)' },
  'dem-color-relief': { 'color-relief-color': LIGHT_RELIEF, 'color-relief-opacity': 0.72 },
  'dem-hillshade': {
    'hillshade-exaggeration': 0.65,
    'hillshade-illumination-anchor': 'map',
    'hillshade-shadow-color': 'rgba(95, 80, 62, 0.48)',
    'hillshade-highlight-color': 'rgba(255, 246, 228, 0.45)',
    'hillshade-accent-color': 'rgba(175, 148, 120, 0.4)',
  },
  waterway_tunnel: { 'line-color': 'rgb(158,189,255)', 'line-width': RIVER_WIDTH, 'line-dasharray': [3, 3] },
  waterway_river: { 'line-color': 'rgb(158,189,255)', 'line-width': RIVER_WIDTH },
  waterway_other: { 'line-color': 'rgb(158,189,255)', 'line-width': RIVER_WIDTH },
  // Water tiles are the tile minus its land pieces; the fill's anti-aliasing outline runs along
  // every ring, so it takes the land colour: along the coast it smooths the edge, and where two
  // land pieces meet inside a tile it disappears into the land instead of drawing a seam.
  water: { 'fill-color': 'rgb(158,189,255)', 'fill-opacity': 1, 'fill-outline-color': '#f8f4f0' },
  aeroway_fill: { 'fill-color': 'rgba(229, 228, 224, 1)', 'fill-opacity': 0.7 },
  aeroway_runway: { 'line-color': '#f0ede9', 'line-width': AEROWAY_RUNWAY_WIDTH },
  aeroway_taxiway: { 'line-color': '#f0ede9', 'line-width': AEROWAY_TAXIWAY_WIDTH },
  ...roadPaint({
    majorCasing: '#e9ac77',
    minorCasing: '#cfcdca',
    motorway: '#fc8',
    trunkPrimary: '#fea',
    secondaryTertiary: '#fff4c6',
    minor: '#fff',
    path: '#cba',
    rail: '#bbb',
    transitRail: '#bbb',
  }),
  building: { 'fill-color': 'rgba(222, 211, 190, 1)', 'fill-opacity': 0.6, 'fill-outline-color': 'rgba(212, 177, 146, 1)' },
  'building-3d': { 'fill-extrusion-color': 'rgba(222, 211, 190, 1)', 'fill-extrusion-opacity': 0.6 },
  boundary_3: { 'line-color': '#9e9cab', 'line-width': STATE_BOUNDARY_WIDTH, 'line-dasharray': [5, 1] },
  boundary_2: { 'line-color': 'hsl(248, 7%, 66%)', 'line-width': COUNTRY_BOUNDARY_WIDTH },
  boundary_disputed: { 'line-color': 'hsl(248, 7%, 70%)', 'line-width': COUNTRY_BOUNDARY_WIDTH, 'line-dasharray': [1, 3] },
  ...labelPaint({
    water: '#5d60be',
    waterHalo: 'rgba(255,255,255,0.7)',
    highwayMinor: '#765',
    highwayMajor: '#765',
    highwayHalo: 'hsl(0, 0%, 100%)',
    airport: '#666',
    airportHalo: 'rgba(255,255,255,0.8)',
    place: '#3d3a36',
    placeHalo: 'rgba(255,255,255,0.85)',
    shield: '#000',
  }),
};

const DARK_BASE: PaintTable = {
  background: { 'background-color': '#12161d', 'background-opacity': 1 },
  natural_earth: { 'raster-opacity': 0.55, 'raster-brightness-min': 0.05, 'raster-brightness-max': 0.3 },
  'satellite-imagery': { 'raster-opacity': 1 },
  park: { 'fill-color': '#1c2a22', 'fill-opacity': 0.7, 'fill-outline-color': '#23352a' },
  park_outline: { 'line-color': '#23352a', 'line-dasharray': [0.5, 1] },
  landuse_residential: { 'fill-color': '#181c22', 'fill-opacity': 1, 'fill-outline-color': '#181c22' },
  landcover_wood: { 'fill-color': '#152118', 'fill-opacity': 0.6, 'fill-outline-color': '#152118' },
  landcover_grass: { 'fill-color': '#18241b', 'fill-opacity': 0.5, 'fill-outline-color': '#18241b' },
  landcover_ice: { 'fill-color': '#1d2329', 'fill-opacity': 1, 'fill-outline-color': '#1d2329' },
  landcover_wetland: { 'fill-color': '#172420', 'fill-opacity': 0.8, 'fill-outline-color': '#172420' },
  landuse_pitch: { 'fill-color': '#18231b', 'fill-opacity': 1, 'fill-outline-color': '#18231b' },
  landuse_track: { 'fill-color': '#1e2026', 'fill-opacity': 1, 'fill-outline-color': '#1e2026' },
  landuse_cemetery: { 'fill-color': '#1a221c', 'fill-opacity': 1, 'fill-outline-color': '#1a221c' },
  landuse_hospital: { 'fill-color': '#251b22', 'fill-opacity': 1, 'fill-outline-color': '#251b22' },
  landuse_school: { 'fill-color': '#22231b', 'fill-opacity': 1, 'fill-outline-color': '#22231b' },
  landcover_sand: { 'fill-color': '#24231c', 'fill-opacity': 1, 'fill-outline-color': '#24231c' },
  'dem-color-relief': { 'color-relief-color': LIGHT_RELIEF, 'color-relief-opacity': 0.18 },
  'dem-hillshade': {
    'hillshade-exaggeration': 0.7,
    'hillshade-illumination-anchor': 'map',
    'hillshade-shadow-color': 'rgba(20, 16, 10, 0.6)',
    'hillshade-highlight-color': 'rgba(120, 130, 140, 0.18)',
    'hillshade-accent-color': 'rgba(40, 36, 30, 0.4)',
  },
  waterway_tunnel: { 'line-color': '#15283c', 'line-width': RIVER_WIDTH, 'line-dasharray': [3, 3] },
  waterway_river: { 'line-color': '#15283c', 'line-width': RIVER_WIDTH },
  waterway_other: { 'line-color': '#15283c', 'line-width': RIVER_WIDTH },
  water: { 'fill-color': '#15283c', 'fill-opacity': 1, 'fill-outline-color': '#12161d' },
  aeroway_fill: { 'fill-color': '#252a31', 'fill-opacity': 0.7 },
  aeroway_runway: { 'line-color': '#3a414b', 'line-width': AEROWAY_RUNWAY_WIDTH },
  aeroway_taxiway: { 'line-color': '#333a43', 'line-width': AEROWAY_TAXIWAY_WIDTH },
  ...roadPaint({
    majorCasing: '#0b0d11',
    minorCasing: '#0b0d11',
    motorway: '#4a5460',
    trunkPrimary: '#3d4651',
    secondaryTertiary: '#2f363f',
    minor: '#1f242b',
    path: '#2a3038',
    rail: '#2c323a',
    transitRail: '#2c323a',
  }),
  building: { 'fill-color': '#1d2128', 'fill-opacity': 0.8, 'fill-outline-color': '#262b33' },
  'building-3d': { 'fill-extrusion-color': '#1d2128', 'fill-extrusion-opacity': 0.7 },
  boundary_3: { 'line-color': '#4b5563', 'line-width': STATE_BOUNDARY_WIDTH, 'line-dasharray': [5, 1] },
  boundary_2: { 'line-color': '#6b7280', 'line-width': COUNTRY_BOUNDARY_WIDTH },
  boundary_disputed: { 'line-color': '#4b5563', 'line-width': COUNTRY_BOUNDARY_WIDTH, 'line-dasharray': [1, 3] },
  ...labelPaint({
    water: '#6f97b5',
    waterHalo: '#10151c',
    highwayMinor: '#9aa3ad',
    highwayMajor: '#c3ccd6',
    highwayHalo: '#10151c',
    airport: '#b9c9d6',
    airportHalo: '#10151c',
    place: '#c3ccd6',
    placeHalo: '#10151c',
    shield: '#c3ccd6',
  }),
};

const AIRWAY_LIGHT: unknown = [
  'case',
  ['match', ['get', 'line-type'], ['airway.oceanic', 'airway.rnav'], true, false],
  '#3879F6',
  ['==', ['get', 'flight_level'], 'airway.low'],
  '#696969',
  '#000000',
];
const AIRWAY_ARROW_LIGHT: unknown = ['match', ['get', 'line-type'], 'airway.oceanic', '#3879F6', 'airway.low', '#696969', '#000000'];
const AIRWAY_DARK: unknown = [
  'case',
  ['match', ['get', 'line-type'], ['airway.oceanic', 'airway.rnav'], true, false],
  '#3879F6',
  ['==', ['get', 'flight_level'], 'airway.low'],
  '#c4c4c4',
  '#ffffff',
];
/** Navaid, waypoint and airport labels appear from zoom 5. */
const POINT_LABEL_OPACITY: unknown = ['step', ['zoom'], 0, 5, 1];
const AIRWAY_WIDTH = { base: 1, stops: [[6, 1], [10, 2.6]] };
const MORA_WIDTH: unknown = ['interpolate', ['linear'], ['zoom'], 4, 0.4, 8, 0.5];
const AMM_TAXIWAY_LINE_WIDTH = zoomWidth(1.5, [13, 0.6], [18, 2]);
const AMM_PARK_LINE_WIDTH = zoomWidth(1.5, [14, 0.5], [18, 1.5]);
/** Taxiway guidance and sign yellow; the same by day and by night, as painted on the ground. */
const AMM_MARKING_YELLOW = '#E0A800';
/** Apron markings: the yellow line types (apt.dat 1–14 and their bordered 51–64) yellow, the rest white. */
const AMM_PARK_LINE_COLOUR: unknown = [
  'case',
  ['any', ['<', ['get', 'line_type'], 20], ['>=', ['get', 'line_type'], 51]],
  AMM_MARKING_YELLOW,
  '#FFFFFF',
];

interface AeronauticalColours {
  airway: unknown;
  airwayArrow: unknown;
  airwayText: string;
  mora: string;
  ndb: string;
  waypoint: string;
  vor: string;
  airport: string;
  halo: string;
  ammAirport: string;
  ammOutline: string;
  ammApron: string;
  ammTaxiway: string;
  ammRunway: string;
  ammTerminal: string;
  ammText: string;
  ammHalo: string;
  vorRoseOpacity: number;
}

function aeronauticalPaint(colours: AeronauticalColours): PaintTable {
  const label = (color: string, haloWidth: number) => ({
    'text-color': color,
    'text-halo-color': colours.halo,
    'text-halo-width': haloWidth,
  });
  const table: Record<string, Record<string, unknown>> = {
    'efb-airways': { 'line-color': colours.airway, 'line-width': AIRWAY_WIDTH, 'line-opacity': 0.85 },
    'efb-airways-label': { 'text-color': colours.airwayText, 'icon-color': colours.airway },
    'efb-airways-label-arraw': { 'icon-color': colours.airwayArrow },
    'efb-grid-mora-outline': { 'line-color': colours.mora, 'line-width': MORA_WIDTH, 'line-opacity': 0.8 },
    'efb-terminal-ndbs': label(colours.ndb, 0.4),
    'efb-enroute-ndbs': label(colours.ndb, 0.4),
    'efb-enroute-waypoints': label(colours.waypoint, 1.1),
    'efb-enroute-waypoints-coordlike': label(colours.waypoint, 1.1),
    'efb-terminal-waypoints': label(colours.waypoint, 1.1),
    'efb-vors': label(colours.vor, 1.4),
    'efb-vors-compass-rose': { 'icon-opacity': colours.vorRoseOpacity },
    'efb-airports': label(colours.airport, 2),
    'amm-airport': { 'fill-color': colours.ammAirport },
    'amm-airport-outline': { 'line-color': colours.ammOutline, 'line-width': 1 },
    'amm-apron': { 'fill-color': colours.ammApron },
    'amm-taxiway': { 'fill-color': colours.ammTaxiway },
    'amm-parking-position': { 'fill-color': colours.ammApron, 'fill-outline-color': colours.ammOutline },
    'amm-hangars': { 'fill-color': colours.ammApron },
    'amm-fuel-station': { 'fill-color': colours.ammApron },
    'amm-runway': { 'fill-color': colours.ammRunway },
    'amm-runway-centerline': { 'line-color': '#FFFFFF', 'line-width': 1, 'line-dasharray': [6, 4] },
    'amm-taxiway-line': { 'line-color': AMM_MARKING_YELLOW, 'line-width': AMM_TAXIWAY_LINE_WIDTH },
    'amm-park-line': { 'line-color': AMM_PARK_LINE_COLOUR, 'line-width': AMM_PARK_LINE_WIDTH },
    'amm-terminal-base': { 'fill-color': colours.ammTerminal },
    'amm-taxiway-label': { 'text-color': '#000', 'text-halo-color': AMM_MARKING_YELLOW, 'text-halo-width': 1.5 },
    'amm-park-label': { 'text-color': colours.ammText, 'text-halo-color': colours.ammHalo, 'text-halo-width': 1 },
    'amm-gate': { 'text-color': colours.ammText, 'text-halo-color': colours.ammHalo, 'text-halo-width': 1 },
    'amm-runway-label': { 'text-color': colours.ammText, 'text-halo-color': colours.ammHalo, 'text-halo-width': 1.2 },
    // Signs read as the real ones do: black text on the yellow of direction signs.
    'amm-taxiway-sign': { 'text-color': '#000', 'text-halo-color': AMM_MARKING_YELLOW, 'text-halo-width': 1.5 },
  };
  for (const id of POINT_LABEL_LAYER_IDS) table[id] = { ...table[id], 'text-opacity': POINT_LABEL_OPACITY };
  return table;
}

const LIGHT_AERONAUTICAL = aeronauticalPaint({
  airway: AIRWAY_LIGHT,
  airwayArrow: AIRWAY_ARROW_LIGHT,
  airwayText: '#f7f3e8',
  mora: '#1B5E20',
  ndb: '#2f5a3e',
  waypoint: '#000000',
  vor: '#1f3b5b',
  airport: '#2f6b4f',
  halo: '#f7f3e8',
  ammAirport: '#F2FAFF',
  ammOutline: '#9BB9CE',
  ammApron: '#CEE3EF',
  ammTaxiway: '#B7CCDA',
  ammRunway: '#5B6770',
  ammTerminal: '#9BB9CE',
  ammText: '#000',
  ammHalo: '#fff',
  vorRoseOpacity: 0.6,
});

const DARK_AERONAUTICAL = aeronauticalPaint({
  airway: AIRWAY_DARK,
  airwayArrow: AIRWAY_DARK,
  airwayText: '#121412',
  mora: '#0d3d14',
  ndb: '#4a8f62',
  waypoint: '#ffffff',
  vor: '#8eb8e8',
  airport: '#4caf7a',
  halo: '#141a16',
  ammAirport: '#283036',
  ammOutline: '#6D8BA7',
  ammApron: '#566D80',
  ammTaxiway: '#44576a',
  ammRunway: '#3b434c',
  ammTerminal: '#6D8BA7',
  ammText: '#fff',
  ammHalo: '#000',
  vorRoseOpacity: 0.5,
});

/** Land flattened to one colour, water in one tone: the IFR look. */
function ifrPaint(land: string, water: string, naturalEarthOpacity: number): PaintTable {
  const table: Record<string, Record<string, unknown>> = {
    background: { 'background-color': land, 'background-opacity': 1 },
    natural_earth: { 'raster-opacity': naturalEarthOpacity },
    water: { 'fill-color': water, 'fill-outline-color': land },
  };
  for (const id of LAND_LAYER_IDS) table[id] = { 'fill-color': land, 'fill-opacity': 1, 'fill-outline-color': land };
  for (const id of WATERWAY_LAYER_IDS) table[id] = { 'line-color': water };
  return table;
}

/** The theme's full paint table: base map and aeronautical layers. */
export const THEME_PAINT_TABLES: Readonly<Record<AppTheme, PaintTable>> = {
  light: { ...LIGHT_BASE, ...LIGHT_AERONAUTICAL },
  dark: { ...DARK_BASE, ...DARK_AERONAUTICAL },
};

/** Applied on top for the IFR presets. */
export const IFR_PAINT_TABLES: Readonly<Record<AppTheme, PaintTable>> = {
  light: ifrPaint('#ffffff', '#7fb7e0', 0.25),
  dark: ifrPaint('#0d1117', '#13283a', 0.2),
};

/** Applied on top for the VFR presets. */
export const VFR_PAINT_TABLES: Readonly<Record<AppTheme, PaintTable>> = {
  light: {
    'dem-color-relief': { 'color-relief-opacity': 0.72 },
    'dem-hillshade': { 'hillshade-exaggeration': 0.85 },
  },
  dark: {
    'dem-color-relief': { 'color-relief-opacity': 0.45 },
    'dem-hillshade': { 'hillshade-exaggeration': 0.7 },
  },
};
