import { appThemeStore } from '../store/appThemeStore';
import { applyLiquidGlassAttributes, enrouteMapStore } from '../store/enrouteMapStore';

/** Passes the application theme to the map preferences now and on every change; returns the unsubscribe. */
export function syncThemeToMap(): () => void {
  const pass = () => {
    const { theme } = appThemeStore.getState();
    if (enrouteMapStore.getState().theme !== theme) enrouteMapStore.getState().setTheme(theme);
  };
  pass();
  applyLiquidGlassAttributes();
  return appThemeStore.subscribe(pass);
}
