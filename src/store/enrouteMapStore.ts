import type { Map as MapLibreMap } from 'maplibre-gl';
import {
  NO_UNAVAILABLE_GROUPS,
  isMapPresetKey,
  type LayerGroupKey,
  type MapPresetKey,
  type UnavailableLayerGroups,
} from '../configs/map/enrouteMapLayers';
import { registerUserBoundReset } from './userBoundResets';
import {
  ANDROID_GLASS_MIGRATION_KEY,
  MAP_PREFERENCES_STORAGE_KEY,
  PERSISTED_PREFERENCE_FIELDS,
  migrateAndroidLiquidGlass,
  normaliseLiquidGlassStrength,
  normaliseTrafficRefreshInterval,
  parseMapPreferences,
  serialiseMapPreferences,
  type EnrouteMapPreferences,
  type TrafficIconTheme,
} from '../utils/map/enrouteMapPreferences';
import type { AirportCategories, AirportCategory, AirwayBand } from '../types/enrouteMap';
import { safeStorage } from '../utils/dom/safeStorage';
import type { AppTheme } from '../types/theme';
import { createStore, type Store } from './createStore';

export type { LiquidGlassStrength, TrafficIconTheme } from '../utils/map/enrouteMapPreferences';

/** An online traffic record (its fields belong to the traffic feed). */
export type OnlinePilotRecord = Readonly<Record<string, unknown>>;

/** A short-lived note shown at a point of the map (a tool that cannot answer yet, a failed open). */
export interface MapNotice {
  /** Tells two notices at the same point apart, so that each gets its full time. */
  id: number;
  kind: 'contextSearchUnavailable' | 'airportOpenFailed';
  /** Where, in pixels of the map container. */
  x: number;
  y: number;
  /** The subject, shown as it stands (an airport identifier). */
  subject?: string;
}

/** The enroute map: the map handle, its load state and the user's map preferences. */
export interface EnrouteMapState extends EnrouteMapPreferences {
  map: MapLibreMap | null;
  mapStyleLoaded: boolean;
  /** The groups the loaded style has no data for (from the style itself and the build settings). */
  unavailableGroups: UnavailableLayerGroups;
  atcEnabled: boolean;
  locateEnabled: boolean;
  measureEnabled: boolean;
  pilots: readonly OnlinePilotRecord[];
  ownshipCallsign: string | null;
  mapNotice: MapNotice | null;
  showMapNotice: (notice: Omit<MapNotice, 'id'>) => void;
  /** Clears the notice `id` (a newer one stays). */
  clearMapNotice: (id: number) => void;
  setMap: (map: MapLibreMap | null) => void;
  setMapStyleLoaded: (loaded: boolean) => void;
  setUnavailableGroups: (groups: UnavailableLayerGroups) => void;
  setTheme: (theme: AppTheme) => void;
  toggleTheme: () => void;
  /** Also clears the overrides and restores all categories and the "preset" band. */
  setPreset: (preset: MapPresetKey) => void;
  setLayerGroupOverride: (group: LayerGroupKey, visible: boolean) => void;
  /** Clears overrides, categories and band as `setPreset` does; the preset stays. */
  resetOverrides: () => void;
  setAirportCategory: (category: AirportCategory, on: boolean) => void;
  selectAllAirportCategories: () => void;
  setAirwayBand: (band: AirwayBand) => void;
  setLiquidGlassEnabled: (enabled: boolean) => void;
  /** Any text: anything but "weak" or "strong" is taken as "medium", as on reading. */
  setLiquidGlassStrength: (strength: string) => void;
  setTrafficEnabled: (enabled: boolean) => void;
  toggleTrafficEnabled: () => void;
  setAtcEnabled: (enabled: boolean) => void;
  toggleAtcEnabled: () => void;
  setOwnshipHaloEnabled: (enabled: boolean) => void;
  setShowChartTraffic: (show: boolean) => void;
  setShowTrafficLabel: (show: boolean) => void;
  setLocateEnabled: (enabled: boolean) => void;
  toggleLocateEnabled: () => void;
  setMeasureEnabled: (enabled: boolean) => void;
  toggleMeasureEnabled: () => void;
  setTrafficIconTheme: (theme: TrafficIconTheme) => void;
  setPilots: (pilots: readonly OnlinePilotRecord[] | null) => void;
  setOwnshipCallsign: (callsign: string | null) => void;
  setTrafficRefreshInterval: (intervalMs: number) => void;
}

/** Key-value storage as the store uses it. */
export interface PreferenceStorage {
  read: (key: string) => string | null;
  write: (key: string, value: string) => void;
}

/** What a store is built from; tests pass their own. */
export interface EnrouteMapStoreOptions {
  storage?: PreferenceStorage;
  /** The platform's colour scheme, used when no preferences are stored. */
  systemTheme?: AppTheme;
  userAgent?: string;
}

const ALL_CATEGORIES: AirportCategories = { ifr: true, vfr: true, water: true };

function platformTheme(): AppTheme {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return 'light';
  return window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
}

/** Runs the Android glass migration once and returns the preferences text to read. */
function storedPreferencesText(storage: PreferenceStorage, userAgent: string): string | null {
  const text = storage.read(MAP_PREFERENCES_STORAGE_KEY);
  if (!/android/i.test(userAgent) || storage.read(ANDROID_GLASS_MIGRATION_KEY) === '1') return text;
  const migrated = migrateAndroidLiquidGlass(text);
  storage.write(MAP_PREFERENCES_STORAGE_KEY, migrated);
  storage.write(ANDROID_GLASS_MIGRATION_KEY, '1');
  return migrated;
}

/** A fresh enroute map store over `storage`; it stores its preferences whenever one changes. */
export function createEnrouteMapStore(options: EnrouteMapStoreOptions = {}): Store<EnrouteMapState> {
  const storage = options.storage ?? safeStorage;
  const userAgent = options.userAgent ?? (typeof navigator === 'undefined' ? '' : navigator.userAgent);
  const initial = parseMapPreferences(storedPreferencesText(storage, userAgent), options.systemTheme ?? platformTheme());

  const store = createStore<EnrouteMapState>((set, get) => ({
    ...initial,
    map: null,
    mapStyleLoaded: false,
    unavailableGroups: NO_UNAVAILABLE_GROUPS,
    atcEnabled: true,
    locateEnabled: true,
    measureEnabled: false,
    pilots: [],
    ownshipCallsign: null,
    mapNotice: null,
    showMapNotice: (notice) => set({ mapNotice: { ...notice, id: (get().mapNotice?.id ?? 0) + 1 } }),
    clearMapNotice: (id) => {
      if (get().mapNotice?.id === id) set({ mapNotice: null });
    },
    setMap: (map) => set({ map }),
    setMapStyleLoaded: (mapStyleLoaded) => set({ mapStyleLoaded }),
    setUnavailableGroups: (unavailableGroups) => set({ unavailableGroups }),
    setTheme: (theme) => set({ theme: theme === 'dark' ? 'dark' : 'light' }),
    toggleTheme: () => set({ theme: get().theme === 'dark' ? 'light' : 'dark' }),
    setPreset: (preset) =>
      set({
        preset: isMapPresetKey(preset) ? preset : 'ifr_high',
        overrides: {},
        airportCategories: ALL_CATEGORIES,
        airwayBand: 'preset',
      }),
    setLayerGroupOverride: (group, visible) => set({ overrides: { ...get().overrides, [group]: visible } }),
    resetOverrides: () => set({ overrides: {}, airportCategories: ALL_CATEGORIES, airwayBand: 'preset' }),
    setAirportCategory: (category, on) => set({ airportCategories: { ...get().airportCategories, [category]: on } }),
    selectAllAirportCategories: () => set({ airportCategories: ALL_CATEGORIES }),
    setAirwayBand: (airwayBand) => set({ airwayBand }),
    setLiquidGlassEnabled: (liquidGlassEnabled) => set({ liquidGlassEnabled }),
    setLiquidGlassStrength: (strength) => set({ liquidGlassStrength: normaliseLiquidGlassStrength(strength) }),
    setTrafficEnabled: (trafficEnabled) => set({ trafficEnabled }),
    toggleTrafficEnabled: () => set({ trafficEnabled: !get().trafficEnabled }),
    setAtcEnabled: (atcEnabled) => set({ atcEnabled }),
    toggleAtcEnabled: () => set({ atcEnabled: !get().atcEnabled }),
    setOwnshipHaloEnabled: (ownshipHaloEnabled) => set({ ownshipHaloEnabled }),
    setShowChartTraffic: (showChartTraffic) => set({ showChartTraffic }),
    setShowTrafficLabel: (showTrafficLabel) => set({ showTrafficLabel }),
    setLocateEnabled: (locateEnabled) => set({ locateEnabled }),
    toggleLocateEnabled: () => set({ locateEnabled: !get().locateEnabled }),
    setMeasureEnabled: (measureEnabled) => set({ measureEnabled }),
    toggleMeasureEnabled: () => set({ measureEnabled: !get().measureEnabled }),
    setTrafficIconTheme: (theme) => set({ trafficIconTheme: theme === 'simulation' ? 'simulation' : 'classic' }),
    setPilots: (pilots) => set({ pilots: pilots ?? [] }),
    setOwnshipCallsign: (ownshipCallsign) => set({ ownshipCallsign }),
    setTrafficRefreshInterval: (intervalMs) => set({ trafficRefreshInterval: normaliseTrafficRefreshInterval(intervalMs) }),
  }));

  let persisted = store.getState();
  store.subscribe(() => {
    const state = store.getState();
    if (PERSISTED_PREFERENCE_FIELDS.every((field) => Object.is(state[field], persisted[field]))) return;
    persisted = state;
    storage.write(MAP_PREFERENCES_STORAGE_KEY, serialiseMapPreferences(state));
  });
  return store;
}

/** The application's enroute map store. */
export const enrouteMapStore = createEnrouteMapStore();

registerUserBoundReset('enrouteMap', () => enrouteMapStore.setState({ pilots: [], ownshipCallsign: null }));

/** Writes the glass preferences to the root attributes the styles key on. */
export function applyLiquidGlassAttributes(state: EnrouteMapState = enrouteMapStore.getState()): void {
  if (typeof document === 'undefined') return;
  const root = document.documentElement;
  root.setAttribute('data-nv-liquid-glass', state.liquidGlassEnabled ? 'on' : 'off');
  root.setAttribute('data-nv-liquid-glass-strength', state.liquidGlassStrength);
}

/** Writes the glass attributes now and after every change of the glass preferences; returns the unsubscribe. */
export function followLiquidGlassAttributes(store: Store<EnrouteMapState> = enrouteMapStore): () => void {
  applyLiquidGlassAttributes(store.getState());
  let last = store.getState();
  return store.subscribe(() => {
    const state = store.getState();
    if (state.liquidGlassEnabled === last.liquidGlassEnabled && state.liquidGlassStrength === last.liquidGlassStrength) return;
    last = state;
    applyLiquidGlassAttributes(state);
  });
}
