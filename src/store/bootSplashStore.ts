import { createStore } from './createStore';

/** Boot splash state shared by the map host, the splash controller and the version animation. */
export interface BootSplashState {
  dismissed: boolean;
  mapBootFinished: boolean;
  /** The version animation is mounted behind the splash, still frozen. */
  playbackHandoffActive: boolean;
  playbackOverlayMounted: boolean;
  markMapBootFinished: () => void;
  markPlaybackHandoffActive: () => void;
  notifyPlaybackOverlayMounted: () => void;
  /** The splash is gone (the boot module removes it, `boot/dismissBootSplash`). */
  markDismissed: () => void;
}

/** A fresh boot splash store (the application uses the one below). */
export function createBootSplashStore() {
  return createStore<BootSplashState>((set) => ({
    dismissed: false,
    mapBootFinished: false,
    playbackHandoffActive: false,
    playbackOverlayMounted: false,
    markMapBootFinished: () => set({ mapBootFinished: true }),
    markPlaybackHandoffActive: () => set({ playbackHandoffActive: true, playbackOverlayMounted: false }),
    notifyPlaybackOverlayMounted: () => set({ playbackOverlayMounted: true }),
    markDismissed: () => set({ dismissed: true, playbackHandoffActive: false, playbackOverlayMounted: false }),
  }));
}

/** The application's boot splash store; never reset, so later mode changes happen without a splash. */
export const bootSplashStore = createBootSplashStore();
