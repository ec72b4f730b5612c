import { APP_VERSION } from '../configs/app/appVersionConfig';
import { safeStorage } from '../utils/dom/safeStorage';
import { createStore } from './createStore';

/** Which of the three top-level screens the application root draws. */
export type RenderMode = 'playback' | 'login' | 'app';

/** Storage key of the version whose boot animation was last shown. */
export const PLAYBACK_STORAGE_KEY = 'app:init:playback';

/** True when the one-time version animation is due: storage works and holds another version. */
export function isPlaybackDue(version: string = APP_VERSION): boolean {
  return safeStorage.usable() && safeStorage.read(PLAYBACK_STORAGE_KEY) !== version;
}

/** Application start state. */
export interface AppInitState {
  renderMode: RenderMode;
  playbackDone: boolean;
  setRenderMode: (mode: RenderMode) => void;
  completePlayback: () => void;
  completeLogin: () => void;
}

/** A fresh start store for `version`, its mode taken from storage now. */
export function createAppInitStore(version: string = APP_VERSION) {
  return createStore<AppInitState>((set) => ({
    renderMode: isPlaybackDue(version) ? 'playback' : 'login',
    playbackDone: false,
    setRenderMode: (mode) => set({ renderMode: mode }),
    completePlayback() {
      safeStorage.write(PLAYBACK_STORAGE_KEY, version);
      set({ playbackDone: true, renderMode: 'login' });
    },
    completeLogin: () => set({ renderMode: 'app' }),
  }));
}

/** The application's start store. */
export const appInitStore = createAppInitStore();
