import type { StyleSpecification } from 'maplibre-gl';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createStyleLoadController, type StyleLoadSteps } from './mapStyleLoader';

const STYLE: StyleSpecification = { version: 8, sources: {}, layers: [] };

/** Steps whose style fetch fails `failures` times, recording when each attempt started. */
function createSteps(failures: number) {
  const attemptsAt: number[] = [];
  const registered: number[] = [];
  let remaining = failures;
  const steps: StyleLoadSteps = {
    setSplashText: vi.fn(),
    loadImages: () => Promise.resolve({ loaded: [], failed: [] }),
    fetchStyle: () => {
      attemptsAt.push(Date.now());
      if (remaining > 0) {
        remaining -= 1;
        return Promise.reject(new Error('unreachable'));
      }
      return Promise.resolve(STYLE);
    },
    applyStyle: () => Promise.resolve(),
    registerImages: () => registered.push(Date.now()),
  };
  return { steps, attemptsAt, registered };
}

describe('style load runs', () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: 0 });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });
  afterEach(() => vi.useRealTimers());

  it('retries after 700 ms and 1400 ms, then reports the failure once', async () => {
    const { steps, attemptsAt } = createSteps(3);
    const onFailed = vi.fn();
    const onLoaded = vi.fn();
    createStyleLoadController(steps, { onLoaded, onFailed }).start();
    await vi.runAllTimersAsync();
    expect(attemptsAt).toEqual([0, 700, 2100]);
    expect(steps.setSplashText).toHaveBeenCalledTimes(3);
    expect(steps.setSplashText).toHaveBeenCalledWith('Loading map...');
    expect(onFailed).toHaveBeenCalledTimes(1);
    expect(onLoaded).not.toHaveBeenCalled();
  });

  it('a new run after the failure makes three more attempts; success ends the runs for good', async () => {
    const { steps, attemptsAt, registered } = createSteps(4);
    const onLoaded = vi.fn();
    const controller = createStyleLoadController(steps, { onLoaded, onFailed: () => undefined });
    controller.start();
    controller.start();
    await vi.runAllTimersAsync();
    expect(attemptsAt).toHaveLength(3);
    controller.start();
    await vi.runAllTimersAsync();
    expect(attemptsAt).toEqual([0, 700, 2100, 2100, 2800]);
    expect(onLoaded).toHaveBeenCalledTimes(1);
    expect(registered).toEqual([2800]);
    controller.start();
    await vi.runAllTimersAsync();
    expect(attemptsAt).toHaveLength(5);
  });

  it('disposal abandons a run without reporting anything', async () => {
    const { steps, attemptsAt } = createSteps(3);
    const onFailed = vi.fn();
    const controller = createStyleLoadController(steps, { onLoaded: () => undefined, onFailed });
    controller.start();
    await vi.advanceTimersByTimeAsync(100);
    controller.dispose();
    await vi.runAllTimersAsync();
    controller.start();
    expect(attemptsAt).toEqual([0]);
    expect(onFailed).not.toHaveBeenCalled();
  });
});
