import { createStore } from './createStore';

/** The radar layer's opacity at the start of each run (not stored). */
export const RADAR_START_OPACITY = 0.78;

/** The opacity levels the settings offer. */
export type RadarOpacityLevel = 'low' | 'medium' | 'high';

/** The opacity of each level. */
export const RADAR_OPACITY_BY_LEVEL: Readonly<Record<RadarOpacityLevel, number>> = { low: 0.45, medium: 0.65, high: 0.85 };

/** The level an opacity reads as: up to 0.55 low, up to 0.75 medium, above high. */
export function radarOpacityLevel(opacity: number): RadarOpacityLevel {
  if (opacity <= 0.55) return 'low';
  if (opacity <= 0.75) return 'medium';
  return 'high';
}

/** The weather radar's switch and opacity; the radar layers read them. */
export interface WeatherRadarState {
  enabled: boolean;
  radarOpacity: number;
  setEnabled: (enabled: boolean) => void;
  toggleEnabled: () => void;
  setRadarOpacity: (opacity: number) => void;
}

/** The application's weather radar store. */
export const weatherRadarStore = createStore<WeatherRadarState>((set, get) => ({
  enabled: false,
  radarOpacity: RADAR_START_OPACITY,
  setEnabled: (enabled) => set({ enabled }),
  toggleEnabled: () => set({ enabled: !get().enabled }),
  setRadarOpacity: (radarOpacity) => set({ radarOpacity: Math.min(1, Math.max(0, radarOpacity)) }),
}));
