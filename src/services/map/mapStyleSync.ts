import type { FilterSpecification, Map as MapLibreMap, TerrainSpecification } from 'maplibre-gl';
import {
  AIRPORT_LAYER_ID,
  AIRWAY_LAYER_IDS,
  DEM_LAYER_IDS,
  LAYER_GROUPS,
  LAYER_GROUP_KEYS,
  PARK_OUTLINE_LAYER_ID,
  isIfrPreset,
  isTerrainPreset,
  isVfrPreset,
  type LayerGroupKey,
  type MapPresetKey,
  type UnavailableLayerGroups,
} from '../../configs/map/enrouteMapLayers';
import { IFR_PAINT_TABLES, THEME_PAINT_TABLES, VFR_PAINT_TABLES, type PaintTable } from '../../configs/map/enrouteMapPaint';
import type { AirportCategories, AirwayBand, LayerGroupOverrides } from '../../types/enrouteMap';
import type { AppTheme } from '../../types/theme';
import {
  airportCategoryFilter,
  airwayFilterExpression,
  airwayFilterKind,
  isLayerGroupVisible,
} from './mapLayerVisibility';

/** What the synchroniser applies. */
export interface StyleSyncInputs {
  theme: AppTheme;
  preset: MapPresetKey;
  overrides: LayerGroupOverrides;
  airportCategories: AirportCategories;
  airwayBand: AirwayBand;
  /** The groups the served style has no data for (none when absent). */
  unavailable?: UnavailableLayerGroups;
}

/** The inputs as comparable texts. */
export interface StyleSyncSignature {
  theme: string;
  preset: MapPresetKey;
  overrides: string;
  categories: string;
  band: string;
  unavailable: string;
}

/** What differs from the signature applied last; everything, when nothing was applied yet. */
export interface StyleSyncChanges {
  theme: boolean;
  preset: boolean;
  overrides: boolean;
  categories: boolean;
  band: boolean;
  unavailable: boolean;
  previousPreset: MapPresetKey | null;
}

/** The overrides as "key:value" in key order joined by "|"; "{}" when there are none. */
export function overridesSignature(overrides: LayerGroupOverrides): string {
  const keys = Object.keys(overrides).sort() as (keyof LayerGroupOverrides)[];
  if (keys.length === 0) return '{}';
  return keys.map((key) => `${key}:${String(overrides[key])}`).join('|');
}

/** The signature of a set of inputs. */
export function styleSyncSignature(inputs: StyleSyncInputs): StyleSyncSignature {
  const { ifr, vfr, water } = inputs.airportCategories;
  return {
    theme: inputs.theme,
    preset: inputs.preset,
    overrides: overridesSignature(inputs.overrides),
    categories: [ifr, vfr, water].join('|'),
    band: inputs.airwayBand,
    unavailable: Object.keys(inputs.unavailable ?? {})
      .sort()
      .join('|'),
  };
}

/** The parts of `next` that differ from `previous`. */
export function diffStyleSyncSignatures(previous: StyleSyncSignature | null, next: StyleSyncSignature): StyleSyncChanges {
  return {
    theme: previous?.theme !== next.theme,
    preset: previous?.preset !== next.preset,
    overrides: previous?.overrides !== next.overrides,
    categories: previous?.categories !== next.categories,
    band: previous?.band !== next.band,
    unavailable: previous?.unavailable !== next.unavailable,
    previousPreset: previous?.preset ?? null,
  };
}

/** True when nothing differs. */
export function isUnchanged(changes: StyleSyncChanges): boolean {
  return !changes.theme && !changes.preset && !changes.overrides && !changes.categories && !changes.band && !changes.unavailable;
}

/**
 * The style operations the synchroniser applies its inputs with. A live map has them, and so
 * has a style document being prepared before the renderer gets it (`themedStyleDocument`).
 */
export interface StyleTarget {
  getLayer: (id: string) => { type: string } | undefined;
  getSource: (id: string) => unknown;
  setLayoutProperty: (id: string, name: 'visibility', value: 'visible' | 'none') => unknown;
  /** A null value clears the property (back to the renderer's default). */
  setPaintProperty: (id: string, name: string, value: unknown) => unknown;
  setFilter: (id: string, filter: FilterSpecification | null) => unknown;
  getTerrain: () => TerrainSpecification | null;
  setTerrain: (terrain: TerrainSpecification | null) => unknown;
}

/** The part of the map handle the synchroniser uses. */
export type StyleSyncMap = Pick<
  MapLibreMap,
  | 'getLayer'
  | 'getSource'
  | 'setLayoutProperty'
  | 'setPaintProperty'
  | 'setFilter'
  | 'getTerrain'
  | 'setTerrain'
  | 'triggerRepaint'
  | 'refreshTiles'
  | 'getCenter'
  | 'getZoom'
  | 'getBearing'
  | 'getPitch'
  | 'jumpTo'
>;

/** A live map's style operations as a style target. */
function liveStyleTarget(map: StyleSyncMap): StyleTarget {
  // The renderer types paint names and values per property; the tables hold them as plain records.
  type PaintName = Parameters<StyleSyncMap['setPaintProperty']>[1];
  type PaintValue = Parameters<StyleSyncMap['setPaintProperty']>[2];
  return {
    getLayer: (id) => map.getLayer(id),
    getSource: (id) => map.getSource(id),
    setLayoutProperty: (id, name, value) => map.setLayoutProperty(id, name, value),
    setPaintProperty: (id, name, value) => map.setPaintProperty(id, name as PaintName, value as PaintValue),
    setFilter: (id, filter) => map.setFilter(id, filter),
    getTerrain: () => map.getTerrain(),
    setTerrain: (terrain) => map.setTerrain(terrain),
  };
}

/** Deferred work of a repaint; tests run it by hand. */
export interface RepaintScheduler {
  frame: (callback: () => void) => void;
  after: (ms: number, callback: () => void) => void;
}

const browserScheduler: RepaintScheduler = {
  frame: (callback) => requestAnimationFrame(callback),
  after: (ms, callback) => void setTimeout(callback, ms),
};

/** The terrain settings a style asks for, with the defaults the enroute map uses. */
export function resolveTerrain(block: Partial<TerrainSpecification> | null | undefined): TerrainSpecification {
  return { source: block?.source ?? 'dem', exaggeration: block?.exaggeration ?? 0.01 };
}

const PAINT_PREFIXES: Readonly<Record<string, readonly string[]>> = {
  background: ['background-'],
  fill: ['fill-'],
  line: ['line-'],
  symbol: ['icon-', 'text-'],
  raster: ['raster-'],
  hillshade: ['hillshade-'],
  'color-relief': ['color-relief-'],
  'fill-extrusion': ['fill-extrusion-'],
  circle: ['circle-'],
  heatmap: ['heatmap-'],
};

/** True when `property` belongs to layers of `type` ("fill-color" is no property of fill-extrusion layers). */
export function paintPropertyFitsLayerType(type: string, property: string): boolean {
  if (type === 'fill' && property.startsWith('fill-extrusion-')) return false;
  return (PAINT_PREFIXES[type] ?? []).some((prefix) => property.startsWith(prefix));
}

function layerType(map: StyleTarget, id: string): string | null {
  try {
    return map.getLayer(id)?.type ?? null;
  } catch {
    return null;
  }
}

/** Each call on its own: what the renderer refuses is skipped. */
function attemptCall(call: () => unknown): void {
  try {
    call();
  } catch {
    // A layer, property or value the style does not take; the rest goes on.
  }
}

function setVisibility(map: StyleTarget, id: string, visible: boolean): void {
  if (layerType(map, id) === null) return;
  attemptCall(() => map.setLayoutProperty(id, 'visibility', visible ? 'visible' : 'none'));
}

function setPaint(map: StyleTarget, id: string, property: string, value: unknown): void {
  const type = layerType(map, id);
  if (type === null || !paintPropertyFitsLayerType(type, property)) return;
  attemptCall(() => map.setPaintProperty(id, property, value));
}

function setFilter(map: StyleTarget, id: string, filter: FilterSpecification | null): void {
  if (layerType(map, id) === null) return;
  attemptCall(() => map.setFilter(id, filter));
}

function applyPaintTable(map: StyleTarget, table: PaintTable): void {
  for (const [id, properties] of Object.entries(table)) {
    if (layerType(map, id) === null) continue;
    for (const [property, value] of Object.entries(properties)) setPaint(map, id, property, value);
  }
}

function terrainOn(map: StyleTarget): boolean {
  try {
    return map.getTerrain() !== null;
  } catch {
    return false;
  }
}

function switchTerrainOff(map: StyleTarget): void {
  if (terrainOn(map)) attemptCall(() => map.setTerrain(null));
}

function switchTerrainOn(map: StyleTarget, terrain: TerrainSpecification): void {
  try {
    if (!map.getSource(terrain.source)) return;
  } catch {
    return;
  }
  attemptCall(() => map.setTerrain(terrain));
}

/** Hides the relief, hillshade and natural-earth layers and zeroes what would draw them. */
function hideDemLayers(map: StyleTarget): void {
  for (const id of Object.values(DEM_LAYER_IDS)) setVisibility(map, id, false);
  setPaint(map, DEM_LAYER_IDS.naturalEarth, 'raster-opacity', 0);
  setPaint(map, DEM_LAYER_IDS.colorRelief, 'color-relief-opacity', 0);
  setPaint(map, DEM_LAYER_IDS.hillshade, 'hillshade-exaggeration', 0);
}

type TerrainRenderCache = { terrain?: { clearRerenderCache?: () => void } | null };

/**
 * Redraws the terrain from scratch: its render cache dropped and its tiles reloaded now, on the
 * next frame (with the camera re-applied) and again after 50 and 180 ms, since the renderer
 * keeps stale terrain targets for a moment after a switch.
 */
export function refreshTerrain(map: StyleSyncMap, sourceId: string, scheduler: RepaintScheduler = browserScheduler): void {
  const reload = () =>
    attemptCall(() => {
      (map as unknown as TerrainRenderCache).terrain?.clearRerenderCache?.();
      if (map.getSource(sourceId)) map.refreshTiles(sourceId);
      map.triggerRepaint();
    });
  reload();
  scheduler.frame(() => {
    reload();
    attemptCall(() =>
      map.jumpTo({ center: map.getCenter(), zoom: map.getZoom(), bearing: map.getBearing(), pitch: map.getPitch() }),
    );
  });
  scheduler.after(50, reload);
  scheduler.after(180, reload);
}

/** Asks for a repaint now and on the next frame. */
export function requestRepaint(map: StyleSyncMap, scheduler: RepaintScheduler = browserScheduler): void {
  attemptCall(() => map.triggerRepaint());
  scheduler.frame(() => attemptCall(() => map.triggerRepaint()));
}

/** What the renderer must redraw after a set of changes: nothing, a plain repaint, or the terrain afresh. */
export type StyleRedraw = 'none' | 'repaint' | 'terrain';

/**
 * Applies what changed to `map` (a live map or a style document) and says what must be redrawn.
 * Every single call that the target refuses is skipped.
 */
export function applyStyleChanges(
  map: StyleTarget,
  inputs: StyleSyncInputs,
  changes: StyleSyncChanges,
  terrainBlock: Partial<TerrainSpecification> | null | undefined,
): StyleRedraw {
  const { preset, overrides, theme } = inputs;
  const unavailable = inputs.unavailable ?? {};
  // A change of what has data reaches the groups exactly as a change of the user's overrides.
  const groupsChanged = changes.overrides || changes.unavailable;
  const visible = (group: LayerGroupKey) => isLayerGroupVisible(group, preset, overrides, unavailable);
  const previousWasTerrain = isTerrainPreset(changes.previousPreset);
  const terrain = resolveTerrain(terrainBlock);

  if (changes.preset && previousWasTerrain) {
    switchTerrainOff(map);
    hideDemLayers(map);
  }

  if (changes.preset || groupsChanged) {
    for (const group of LAYER_GROUP_KEYS) {
      const shown = visible(group);
      for (const id of LAYER_GROUPS[group]) setVisibility(map, id, shown);
    }
  }

  const airwaysVisible = visible('airways');
  if (changes.preset || groupsChanged || changes.band) {
    const kind = airwaysVisible ? airwayFilterKind(inputs.airwayBand, preset) : null;
    const filter = kind ? airwayFilterExpression(kind) : null;
    for (const id of AIRWAY_LAYER_IDS) setFilter(map, id, filter);
  }

  if (changes.preset || groupsChanged || changes.categories) {
    const airportsVisible = visible('airports');
    setFilter(map, AIRPORT_LAYER_ID, airportsVisible ? airportCategoryFilter(inputs.airportCategories) : null);
  }

  if (changes.theme || changes.preset) {
    const wasOn = terrainOn(map);
    const nowTerrain = isTerrainPreset(preset);
    if (wasOn || nowTerrain) switchTerrainOff(map);
    applyPaintTable(map, THEME_PAINT_TABLES[theme]);
    if (isIfrPreset(preset)) {
      applyPaintTable(map, IFR_PAINT_TABLES[theme]);
      setPaint(map, 'landcover_wetland', 'fill-pattern', null);
      setPaint(map, 'road_area_pattern', 'fill-pattern', null);
      setVisibility(map, PARK_OUTLINE_LAYER_ID, false);
    } else if (isVfrPreset(preset)) {
      applyPaintTable(map, VFR_PAINT_TABLES[theme]);
    }
    if (previousWasTerrain && !nowTerrain) hideDemLayers(map);
    if (nowTerrain) switchTerrainOn(map, terrain);
    else switchTerrainOff(map);
    return wasOn || terrainOn(map) || previousWasTerrain ? 'terrain' : 'repaint';
  }

  if (groupsChanged) return isTerrainPreset(preset) ? 'terrain' : 'repaint';
  return 'none';
}

/** Applies what changed to a map whose style is loaded, and redraws what that needs. */
export function applyStyleSync(
  map: StyleSyncMap,
  inputs: StyleSyncInputs,
  changes: StyleSyncChanges,
  terrainBlock: Partial<TerrainSpecification> | null | undefined,
  scheduler: RepaintScheduler = browserScheduler,
): void {
  const redraw = applyStyleChanges(liveStyleTarget(map), inputs, changes, terrainBlock);
  if (redraw === 'terrain') refreshTerrain(map, resolveTerrain(terrainBlock).source, scheduler);
  else if (redraw === 'repaint') requestRepaint(map, scheduler);
}

/** Applies the store to maps, touching only what changed since the last time for the same map. */
export interface MapStyleSynchroniser {
  /** Applies `inputs`; returns what it found changed (null when nothing was done). */
  sync: (map: StyleSyncMap, inputs: StyleSyncInputs) => StyleSyncChanges | null;
  /** Forgets what was applied to `map` (after a style load everything is applied again). */
  reset: (map: StyleSyncMap) => void;
  /** Records `inputs` as applied to `map`: its style document came prepared with them (`themedStyleDocument`). */
  markApplied: (map: StyleSyncMap, inputs: StyleSyncInputs) => void;
  /** Remembers the terrain block of the style document `map` was given. */
  setTerrainBlock: (map: StyleSyncMap, block: Partial<TerrainSpecification> | null | undefined) => void;
}

/** A synchroniser; the enroute map has one. */
export function createMapStyleSynchroniser(scheduler: RepaintScheduler = browserScheduler): MapStyleSynchroniser {
  const applied = new WeakMap<StyleSyncMap, StyleSyncSignature>();
  const terrainBlocks = new WeakMap<StyleSyncMap, Partial<TerrainSpecification> | null>();
  return {
    sync(map, inputs) {
      const signature = styleSyncSignature(inputs);
      const changes = diffStyleSyncSignatures(applied.get(map) ?? null, signature);
      if (isUnchanged(changes)) return null;
      applyStyleSync(map, inputs, changes, terrainBlocks.get(map), scheduler);
      applied.set(map, signature);
      return changes;
    },
    reset(map) {
      applied.delete(map);
    },
    markApplied(map, inputs) {
      applied.set(map, styleSyncSignature(inputs));
    },
    setTerrainBlock(map, block) {
      terrainBlocks.set(map, block ?? null);
    },
  };
}
