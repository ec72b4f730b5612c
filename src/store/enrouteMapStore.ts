import type { AppTheme } from './appThemeStore';
import { createStore } from './createStore';

/** Strength of the glass surfaces. */
export type LiquidGlassStrength = 'weak' | 'medium' | 'strong';

/**
 * The map preferences the start-up synchronises. The enroute map brings the full store with
 * its persistence; until then these are the defaults.
 */
export interface EnrouteMapState {
  theme: AppTheme;
  liquidGlassEnabled: boolean;
  liquidGlassStrength: LiquidGlassStrength;
  setTheme(theme: AppTheme): void;
}

/** The application's enroute map store. */
export const enrouteMapStore = createStore<EnrouteMapState>((set) => ({
  theme: 'light',
  liquidGlassEnabled: true,
  liquidGlassStrength: 'medium',
  setTheme: (theme) => set({ theme }),
}));

/** Writes the glass preferences to the root attributes the styles key on. */
export function applyLiquidGlassAttributes(state: EnrouteMapState = enrouteMapStore.getState()): void {
  const root = document.documentElement;
  root.setAttribute('data-nv-liquid-glass', state.liquidGlassEnabled ? 'on' : 'off');
  root.setAttribute('data-nv-liquid-glass-strength', state.liquidGlassStrength);
}
