import type { StyleSpecification } from 'maplibre-gl';
import { abortReason } from '../../utils/async/abortReason';
import type { StyleImageLoadResult } from './styleImageLoader';

/** Attempts per run. */
export const STYLE_LOAD_ATTEMPTS = 3;
/** The waits after the first and the second failed attempt. */
export const STYLE_RETRY_DELAYS_MS: readonly number[] = [700, 1400];
/** The splash status each attempt shows. */
export const LOADING_MAP_SPLASH_TEXT = 'Loading map...';

/** The steps of one attempt; the map host supplies them, tests pass their own. */
export interface StyleLoadSteps {
  setSplashText: (text: string) => void;
  loadImages: (signal: AbortSignal) => Promise<StyleImageLoadResult>;
  fetchStyle: (signal: AbortSignal) => Promise<StyleSpecification>;
  /** Sets the style and resolves on the renderer's style-loaded event, rejects on its first error. */
  applyStyle: (style: StyleSpecification, signal: AbortSignal) => Promise<void>;
  registerImages: (images: StyleImageLoadResult) => void;
  sleep?: (ms: number, signal: AbortSignal) => Promise<void>;
}

function defaultSleep(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      signal.removeEventListener('abort', onAbort);
      resolve();
    }, ms);
    const onAbort = () => {
      clearTimeout(timer);
      reject(abortReason(signal));
    };
    signal.addEventListener('abort', onAbort, { once: true });
  });
}

async function attempt(steps: StyleLoadSteps, signal: AbortSignal): Promise<void> {
  steps.setSplashText(LOADING_MAP_SPLASH_TEXT);
  // The images load while the style is fetched; they are registered once the style is in.
  const images = steps.loadImages(signal);
  images.catch(() => undefined);
  const style = await steps.fetchStyle(signal);
  signal.throwIfAborted();
  await steps.applyStyle(style, signal);
  signal.throwIfAborted();
  steps.registerImages(await images);
}

/**
 * One run: up to three attempts, 700 ms and 1400 ms apart. Resolves true when a style is
 * applied, false after the third failure; rejects only when `signal` is aborted.
 */
export async function runStyleLoad(steps: StyleLoadSteps, signal: AbortSignal): Promise<boolean> {
  const sleep = steps.sleep ?? defaultSleep;
  for (let index = 0; index < STYLE_LOAD_ATTEMPTS; index += 1) {
    try {
      await attempt(steps, signal);
      return true;
    } catch (error) {
      if (signal.aborted) throw signal.reason;
      console.warn(`[enrouteMap] style load attempt ${index + 1} failed:`, error instanceof Error ? error.message : error);
    }
    const delay = STYLE_RETRY_DELAYS_MS[index];
    if (delay !== undefined) await sleep(delay, signal);
  }
  return false;
}

/** What the controller reports; the map host turns these into store and splash changes. */
export interface StyleLoadCallbacks {
  onLoaded: () => void;
  onFailed: () => void;
}

/** Starts runs: at most one at a time, none after a successful load or after disposal. */
export interface StyleLoadController {
  /** Starts a run unless one is running, a style is loaded, or the controller is disposed. */
  start: () => void;
  readonly loaded: boolean;
  readonly running: boolean;
  dispose: () => void;
}

/** A controller over the steps of one map. */
export function createStyleLoadController(steps: StyleLoadSteps, callbacks: StyleLoadCallbacks): StyleLoadController {
  const disposal = new AbortController();
  let running = false;
  let loaded = false;
  return {
    start() {
      if (running || loaded || disposal.signal.aborted) return;
      running = true;
      runStyleLoad(steps, disposal.signal).then(
        (success) => {
          running = false;
          if (disposal.signal.aborted) return;
          loaded = success;
          if (success) callbacks.onLoaded();
          else callbacks.onFailed();
        },
        () => {
          running = false;
        },
      );
    },
    get loaded() {
      return loaded;
    },
    get running() {
      return running;
    },
    dispose() {
      disposal.abort(new DOMException('map disposed', 'AbortError'));
    },
  };
}
