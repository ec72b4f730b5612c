import { bootSplashStore } from '../store/bootSplashStore';
import { dismissBootSplash } from './dismissBootSplash';

/** The splash goes at the latest this long after start-up began, whatever else happens. */
export const SPLASH_FALLBACK_MS = 10_000;

let fallbackTimer: ReturnType<typeof setTimeout> | null = null;

/**
 * Starts the one shared fallback timer that fades the splash out; does nothing while it runs.
 * Start-up starts it before loading anything, so that no failure can leave the splash up.
 */
export function startSplashFallbackTimer(store = bootSplashStore): void {
  if (fallbackTimer !== null || store.getState().dismissed) return;
  fallbackTimer = setTimeout(() => {
    fallbackTimer = null;
    void dismissBootSplash({}, store);
  }, SPLASH_FALLBACK_MS);
}

/** Stops the fallback timer (the map boot finished, or the splash went another way). */
export function stopSplashFallbackTimer(): void {
  if (fallbackTimer === null) return;
  clearTimeout(fallbackTimer);
  fallbackTimer = null;
}

/** True while the fallback timer runs. */
export function isSplashFallbackRunning(): boolean {
  return fallbackTimer !== null;
}
