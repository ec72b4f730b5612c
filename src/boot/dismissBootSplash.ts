import { bootSplashStore, type BootSplashState } from '../store/bootSplashStore';
import type { Store } from '../store/createStore';
import { dismissAppSplash, type DismissSplashOptions } from './appSplash';

/** Takes the splash away once and records it in the store; later calls do nothing. */
export async function dismissBootSplash(options: DismissSplashOptions = {}, store: Store<BootSplashState> = bootSplashStore): Promise<void> {
  if (store.getState().dismissed) return;
  await dismissAppSplash(options);
  store.getState().markDismissed();
}
