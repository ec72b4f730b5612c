// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createAppInitStore, PLAYBACK_STORAGE_KEY } from './appInitStore';

function createStorage(stored: string | null, usable: boolean) {
  localStorage.clear();
  if (stored !== null) localStorage.setItem(PLAYBACK_STORAGE_KEY, stored);
  if (!usable) {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('quota', 'QuotaExceededError');
    });
  }
}

afterEach(() => {
  localStorage.clear();
});

describe('appInitStore', () => {
  it.each([
    { stored: null, usable: true, mode: 'playback' },
    { stored: '1.7.0', usable: true, mode: 'playback' },
    { stored: '1.7.2', usable: true, mode: 'login' },
    { stored: '1.7.0', usable: false, mode: 'login' },
    { stored: null, usable: false, mode: 'login' },
  ] as const)('starts in $mode with stored $stored (storage usable: $usable)', ({ stored, usable, mode }) => {
    createStorage(stored, usable);
    expect(createAppInitStore('1.7.2').getState().renderMode).toBe(mode);
  });

  it('completePlayback stores the running version so that the animation runs once', () => {
    createStorage('1.7.0', true);
    const store = createAppInitStore('1.7.2');
    store.getState().completePlayback();
    expect(store.getState()).toMatchObject({ renderMode: 'login', playbackDone: true });
    expect(localStorage.getItem(PLAYBACK_STORAGE_KEY)).toBe('1.7.2');
    expect(createAppInitStore('1.7.2').getState().renderMode).toBe('login');
  });

  it('moves from the gate into the application and back on logout', () => {
    createStorage('1.7.2', true);
    const store = createAppInitStore('1.7.2');
    store.getState().completeLogin();
    expect(store.getState().renderMode).toBe('app');
    store.getState().setRenderMode('login');
    expect(store.getState().renderMode).toBe('login');
  });
});
