import { appThemeStore } from '../store/appThemeStore';
import { enrouteMapStore, followLiquidGlassAttributes } from '../store/enrouteMapStore';

/**
 * Passes the application theme to the map preferences now and on every change, and keeps the
 * glass attributes on the root element; returns the unsubscribe.
 */
export function syncThemeToMap(): () => void {
  const pass = () => {
    const { theme } = appThemeStore.getState();
    if (enrouteMapStore.getState().theme !== theme) enrouteMapStore.getState().setTheme(theme);
  };
  pass();
  const stopGlass = followLiquidGlassAttributes();
  const stopTheme = appThemeStore.subscribe(pass);
  return () => {
    stopTheme();
    stopGlass();
  };
}
