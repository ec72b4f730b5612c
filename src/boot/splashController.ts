import { isPlaybackDue } from '../store/appInitStore';
import { bootSplashStore } from '../store/bootSplashStore';
import { setAppSplashText } from './appSplash';
import { dismissBootSplash } from './dismissBootSplash';
import { startSplashFallbackTimer, stopSplashFallbackTimer } from './splashFallback';

/** Pause on "Ready" before the splash goes. */
export const SPLASH_READY_HOLD_MS = 320;
/** How long "Installing software update..." stays before "Rebooting". */
export const SPLASH_UPDATE_HOLD_MS = 3000;
/** How long "Rebooting" stays before the version animation is revealed. */
export const SPLASH_REBOOT_HOLD_MS = 600;
/** Longest wait for the version animation to be on screen behind the splash. */
export const SPLASH_OVERLAY_WAIT_MS = 2000;

/** What the controller works with; tests pass their own store. */
export interface SplashControllerDeps {
  store: typeof bootSplashStore;
  isPlaybackDue: () => boolean;
}

const defaultDeps: SplashControllerDeps = { store: bootSplashStore, isPlaybackDue: () => isPlaybackDue() };

/**
 * Runs the splash hand-off of the mounted application: waits for the map boot, then fades the
 * splash out, or, when the version animation is due, plays the update statuses and reveals the
 * animation without a fade. Returns the function that stops it.
 */
export function startSplashController(deps: SplashControllerDeps = defaultDeps): () => void {
  const { store } = deps;
  let alive = true;
  let handOffStarted = false;
  const timers = new Set<ReturnType<typeof setTimeout>>();

  const wait = (ms: number) =>
    new Promise<void>((resolve) => {
      const id = setTimeout(() => {
        timers.delete(id);
        resolve();
      }, ms);
      timers.add(id);
    });
  const active = () => alive && !store.getState().dismissed;

  const waitForOverlay = () =>
    new Promise<void>((resolve) => {
      if (store.getState().playbackOverlayMounted) {
        resolve();
        return;
      }
      const done = () => {
        unsubscribeOverlay();
        clearTimeout(timeout);
        timers.delete(timeout);
        resolve();
      };
      const unsubscribeOverlay = store.subscribe(() => {
        if (store.getState().playbackOverlayMounted) done();
      });
      const timeout = setTimeout(done, SPLASH_OVERLAY_WAIT_MS);
      timers.add(timeout);
    });

  const handOff = async () => {
    stopSplashFallbackTimer();
    setAppSplashText('Ready');
    await wait(SPLASH_READY_HOLD_MS);
    if (!active()) return;
    if (!deps.isPlaybackDue()) {
      await dismissBootSplash({}, store);
      return;
    }
    store.getState().markPlaybackHandoffActive();
    setAppSplashText('Installing software update...');
    await wait(SPLASH_UPDATE_HOLD_MS);
    if (!active()) return;
    setAppSplashText('Rebooting');
    await wait(SPLASH_REBOOT_HOLD_MS);
    if (!active()) return;
    await waitForOverlay();
    if (!active()) return;
    await dismissBootSplash({ instant: true }, store);
  };

  const onStoreChange = () => {
    if (handOffStarted || !store.getState().mapBootFinished) return;
    handOffStarted = true;
    void handOff();
  };

  setAppSplashText('Initializing workspace...');
  startSplashFallbackTimer(store);
  const unsubscribe = store.subscribe(onStoreChange);
  onStoreChange();

  return () => {
    alive = false;
    unsubscribe();
    for (const id of timers) clearTimeout(id);
    timers.clear();
    // A controller that goes before finishing must not leave the splash up for good.
    if (!store.getState().dismissed) startSplashFallbackTimer(store);
  };
}
