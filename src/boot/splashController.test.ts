// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createBootSplashStore } from '../store/bootSplashStore';
import { createSplashMarkup } from '../test/render';
import { resetAppSplash, setAppSplashText } from './appSplash';
import { startSplashController } from './splashController';
import { SPLASH_FALLBACK_MS, stopSplashFallbackTimer } from './splashFallback';

/** Records every text the splash shows. */
function watchStatus(): string[] {
  const seen: string[] = [];
  const status = document.getElementById('boot-splash-status');
  if (!status) throw new Error('no splash');
  new MutationObserver((records) => {
    for (const record of records) for (const node of record.addedNodes) seen.push(node.textContent ?? '');
  }).observe(status, { childList: true });
  return seen;
}

function createController(playbackDue: boolean) {
  const store = createBootSplashStore();
  const stop = startSplashController({ store, isPlaybackDue: () => playbackDue });
  return { store, stop };
}

beforeEach(() => {
  vi.useFakeTimers();
  resetAppSplash();
  stopSplashFallbackTimer();
  createSplashMarkup();
});

afterEach(() => {
  stopSplashFallbackTimer();
  vi.useRealTimers();
});

describe('splash controller', () => {
  it('fades the splash out after "Ready" on a normal start', async () => {
    const seen = watchStatus();
    const { store } = createController(false);
    store.getState().markMapBootFinished();
    await vi.advanceTimersByTimeAsync(320);
    expect(document.getElementById('boot-splash')?.classList.contains('boot-splash--dismissed')).toBe(true);
    await vi.advanceTimersByTimeAsync(700);
    expect(store.getState()).toMatchObject({ dismissed: true, playbackHandoffActive: false });
    expect(document.getElementById('boot-splash')).toBeNull();
    expect(seen).toEqual(['Initializing workspace...', 'Ready']);
  });

  it('plays the update statuses and reveals the animation without a fade when it is due', async () => {
    const seen = watchStatus();
    const { store } = createController(true);
    store.getState().markMapBootFinished();
    setAppSplashText('Loading map...');
    await vi.advanceTimersByTimeAsync(320);
    expect(store.getState().playbackHandoffActive).toBe(true);
    await vi.advanceTimersByTimeAsync(3000 + 600);
    expect(document.getElementById('boot-splash')).not.toBeNull();
    store.getState().notifyPlaybackOverlayMounted();
    await vi.advanceTimersByTimeAsync(0);
    expect(document.getElementById('boot-splash')).toBeNull();
    expect(store.getState().dismissed).toBe(true);
    expect(seen).toEqual(['Initializing workspace...', 'Ready', 'Installing software update...', 'Rebooting']);
  });

  it('stops waiting for the animation after 2000 ms', async () => {
    const { store } = createController(true);
    store.getState().markMapBootFinished();
    await vi.advanceTimersByTimeAsync(320 + 3000 + 600 + 1999);
    expect(store.getState().dismissed).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(store.getState().dismissed).toBe(true);
  });

  it('dismisses the splash after 10 000 ms when the map boot never finishes', async () => {
    const { store } = createController(false);
    await vi.advanceTimersByTimeAsync(SPLASH_FALLBACK_MS - 1);
    expect(document.getElementById('boot-splash')?.classList.contains('boot-splash--dismissed')).toBe(false);
    await vi.advanceTimersByTimeAsync(1 + 700);
    expect(store.getState().dismissed).toBe(true);
  });
});
