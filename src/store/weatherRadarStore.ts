import { createStore } from './createStore';

/** The radar layer's opacity at the start of each run (not stored). */
export const RADAR_START_OPACITY = 0.78;

/** The weather radar's switch and opacity; the radar layers read them. */
export interface WeatherRadarState {
  enabled: boolean;
  radarOpacity: number;
  setEnabled(enabled: boolean): void;
  toggleEnabled(): void;
  setRadarOpacity(opacity: number): void;
}

/** The application's weather radar store. */
export const weatherRadarStore = createStore<WeatherRadarState>((set, get) => ({
  enabled: false,
  radarOpacity: RADAR_START_OPACITY,
  setEnabled: (enabled) => set({ enabled }),
  toggleEnabled: () => set({ enabled: !get().enabled }),
  setRadarOpacity: (radarOpacity) => set({ radarOpacity: Math.min(1, Math.max(0, radarOpacity)) }),
}));
