import { isLayerGroupKey, isMapPresetKey, type MapPresetKey } from '../../configs/map/enrouteMapLayers';
import type { AppTheme } from '../../types/theme';
import type { AirportCategories, AirwayBand, LayerGroupOverrides } from '../../types/enrouteMap';

/** Storage key of the map preferences record. */
export const MAP_PREFERENCES_STORAGE_KEY = 'enroute:map:preferences:v1';
/** Storage key of the saved camera view. */
export const SAVED_VIEW_STORAGE_KEY = 'enroute:basemap:view';
/** Storage key marking the one-time glass re-enabling on Android. */
export const ANDROID_GLASS_MIGRATION_KEY = 'enroute:liquid-glass:android-reenabled:v1';

/** Strength of the glass surfaces. */
export type LiquidGlassStrength = 'weak' | 'medium' | 'strong';
/** Icon style of online traffic. */
export type TrafficIconTheme = 'classic' | 'simulation';

/** The refresh intervals the user can pick, in milliseconds. */
export const TRAFFIC_REFRESH_INTERVALS_MS = [10_000, 15_000, 20_000, 30_000] as const;
/** The interval used when none (or an unknown one) is stored. */
export const DEFAULT_TRAFFIC_REFRESH_INTERVAL_MS = 15_000;
const STORED_REFRESH_INTERVALS: readonly number[] = [10_000, 20_000, 30_000];

/** The thirteen persisted map preferences. */
export interface EnrouteMapPreferences {
  theme: AppTheme;
  preset: MapPresetKey;
  overrides: LayerGroupOverrides;
  airportCategories: AirportCategories;
  airwayBand: AirwayBand;
  liquidGlassEnabled: boolean;
  liquidGlassStrength: LiquidGlassStrength;
  trafficIconTheme: TrafficIconTheme;
  trafficEnabled: boolean;
  trafficRefreshInterval: number;
  ownshipHaloEnabled: boolean;
  showChartTraffic: boolean;
  showTrafficLabel: boolean;
}

/** The names of the persisted fields. */
export const PERSISTED_PREFERENCE_FIELDS: readonly (keyof EnrouteMapPreferences)[] = [
  'theme',
  'preset',
  'overrides',
  'airportCategories',
  'airwayBand',
  'liquidGlassEnabled',
  'liquidGlassStrength',
  'trafficIconTheme',
  'trafficEnabled',
  'trafficRefreshInterval',
  'ownshipHaloEnabled',
  'showChartTraffic',
  'showTrafficLabel',
];

/** The saved camera view. */
export interface SavedMapView {
  center: [number, number];
  zoom: number;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function parseJson(text: string | null): unknown {
  if (text === null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** Weak and strong as stored, anything else medium. */
export function normaliseLiquidGlassStrength(value: unknown): LiquidGlassStrength {
  return value === 'weak' || value === 'strong' ? value : 'medium';
}

/** Exactly 10, 20 or 30 s as stored, anything else 15 s. */
export function normaliseTrafficRefreshInterval(value: unknown): number {
  return typeof value === 'number' && STORED_REFRESH_INTERVALS.includes(value) ? value : DEFAULT_TRAFFIC_REFRESH_INTERVAL_MS;
}

function readOverrides(value: unknown): LayerGroupOverrides {
  const overrides: LayerGroupOverrides = {};
  if (!isRecord(value)) return overrides;
  for (const [key, visible] of Object.entries(value)) {
    if (isLayerGroupKey(key) && typeof visible === 'boolean') overrides[key] = visible;
  }
  return overrides;
}

function readCategories(value: unknown): AirportCategories {
  const record = isRecord(value) ? value : {};
  const flag = (name: string) => (typeof record[name] === 'boolean' ? (record[name]) : true);
  return { ifr: flag('ifr'), vfr: flag('vfr'), water: flag('water') };
}

function readBand(value: unknown): AirwayBand {
  return value === 'ifr_high' || value === 'ifr_low' || value === 'all' ? value : 'preset';
}

/**
 * Reads the stored record field by field; each field that is missing or malformed takes its
 * default. `systemTheme` is the theme used when nothing is stored at all.
 */
export function parseMapPreferences(text: string | null, systemTheme: AppTheme): EnrouteMapPreferences {
  const parsed = parseJson(text);
  if (!isRecord(parsed)) return defaultMapPreferences(systemTheme);
  return {
    theme: parsed.theme === 'dark' ? 'dark' : 'light',
    preset: isMapPresetKey(parsed.preset) ? parsed.preset : 'ifr_high',
    overrides: readOverrides(parsed.overrides),
    airportCategories: readCategories(parsed.airportCategories),
    airwayBand: readBand(parsed.airwayBand),
    liquidGlassEnabled: typeof parsed.liquidGlassEnabled === 'boolean' ? parsed.liquidGlassEnabled : true,
    liquidGlassStrength: normaliseLiquidGlassStrength(parsed.liquidGlassStrength),
    trafficIconTheme: parsed.trafficIconTheme === 'simulation' ? 'simulation' : 'classic',
    trafficEnabled: typeof parsed.trafficEnabled === 'boolean' ? parsed.trafficEnabled : true,
    trafficRefreshInterval: normaliseTrafficRefreshInterval(parsed.trafficRefreshInterval),
    ownshipHaloEnabled: parsed.ownshipHaloEnabled !== false,
    showChartTraffic: parsed.showChartTraffic === true,
    showTrafficLabel: parsed.showTrafficLabel !== false,
  };
}

/** The preferences when nothing is stored. */
export function defaultMapPreferences(systemTheme: AppTheme): EnrouteMapPreferences {
  return {
    theme: systemTheme,
    preset: 'ifr_high',
    overrides: {},
    airportCategories: { ifr: true, vfr: true, water: true },
    airwayBand: 'preset',
    liquidGlassEnabled: true,
    liquidGlassStrength: 'medium',
    trafficIconTheme: 'classic',
    trafficEnabled: true,
    trafficRefreshInterval: DEFAULT_TRAFFIC_REFRESH_INTERVAL_MS,
    ownshipHaloEnabled: true,
    showChartTraffic: false,
    showTrafficLabel: true,
  };
}

/** The stored record's text. */
export function serialiseMapPreferences(preferences: EnrouteMapPreferences): string {
  const record: Record<string, unknown> = { version: 1 };
  for (const field of PERSISTED_PREFERENCE_FIELDS) record[field] = preferences[field];
  return JSON.stringify(record);
}

/** The saved view, or null unless its centre is two numbers and its zoom a number. */
export function parseSavedView(text: string | null): SavedMapView | null {
  const parsed = parseJson(text);
  if (!isRecord(parsed)) return null;
  const { center, zoom } = parsed;
  if (!Array.isArray(center) || center.length !== 2) return null;
  const [lon, lat] = center as unknown[];
  if (!isFiniteNumber(lon) || !isFiniteNumber(lat) || !isFiniteNumber(zoom)) return null;
  return { center: [lon, lat], zoom };
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/** The stored record with glass switched on again (the one-time Android migration). */
export function migrateAndroidLiquidGlass(storedText: string | null): string {
  const parsed = parseJson(storedText);
  const record: Record<string, unknown> = isRecord(parsed) ? { ...parsed } : { version: 1 };
  record.liquidGlassEnabled = true;
  return JSON.stringify(record);
}
