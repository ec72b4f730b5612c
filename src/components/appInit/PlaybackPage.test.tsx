// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PLAYBACK_STATUS_LINES } from '../../configs/app/appInitPlaybackConfig';
import { bootSplashStore } from '../../store/bootSplashStore';
import { render, type Rendered } from '../../test/render';
import { PlaybackPage } from './PlaybackPage';

let view: Rendered | null = null;
beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  view?.unmount();
  view = null;
  vi.useRealTimers();
});

const lines = () => view?.container.querySelectorAll('[data-nv-playback-line]') ?? [];
const advance = (ms: number) =>
  act(() => {
    vi.advanceTimersByTime(ms);
  });

describe('PlaybackPage', () => {
  it('stays frozen until told to start, and reports that it is on screen', async () => {
    view = await render(<PlaybackPage start={false} onComplete={() => {}} />);
    advance(5000);
    expect(lines()).toHaveLength(0);
    expect(bootSplashStore.getState().playbackOverlayMounted).toBe(true);
  });

  it('adds a line every 240 ms, settles each status after 500 ms, and completes once after the fade', async () => {
    const onComplete = vi.fn();
    view = await render(<PlaybackPage start onComplete={onComplete} />);
    advance(240);
    expect(lines()).toHaveLength(1);
    expect(lines()[0]?.getAttribute('data-nv-playback-line')).toBe('pending');
    advance(500);
    expect(lines()[0]?.getAttribute('data-nv-playback-line')).toBe('done');
    // Now at 740 ms; the last line appears at 16 × 240 = 3840 ms.
    advance(3840 - 740 - 1);
    expect(lines()).toHaveLength(PLAYBACK_STATUS_LINES.length - 1);
    advance(1);
    expect(lines()).toHaveLength(PLAYBACK_STATUS_LINES.length);
    // The tick after the last line (4080 ms) starts the 1200 ms hold; the fade begins at 5280 ms.
    advance(240 + 1200);
    expect(view.container.querySelector('[data-nv-playback]')?.getAttribute('data-nv-playback')).toBe('fading');
    expect(onComplete).not.toHaveBeenCalled();
    advance(500);
    expect(onComplete).toHaveBeenCalledTimes(1);
    advance(5000);
    expect(onComplete).toHaveBeenCalledTimes(1);
  });
});
