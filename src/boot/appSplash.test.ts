// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSplashMarkup } from '../test/render';
import { dismissAppSplash, getAppSplashState, resetAppSplash, setAppSplashText } from './appSplash';

const statusText = () => document.getElementById('boot-splash-status')?.textContent;

beforeEach(() => {
  resetAppSplash();
  createSplashMarkup();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('setAppSplashText', () => {
  it.each([
    { texts: ['Initializing workspace...', 'Loading map...'], shown: 'Loading map...' },
    { texts: ['Ready', 'Loading map...'], shown: 'Ready' },
    { texts: ['Rebooting', 'Installing software update...', 'Ready'], shown: 'Rebooting' },
    { texts: ['Loading map...', 'Fetching navigation data'], shown: 'Fetching navigation data' },
    { texts: ['Ready', 'Fetching navigation data', 'Loading map...'], shown: 'Fetching navigation data' },
    { texts: ['Loading map...', ''], shown: 'Loading map...' },
    { texts: [], shown: 'Loading application...' },
  ])('$texts → $shown', ({ texts, shown }) => {
    for (const text of texts) setAppSplashText(text);
    expect(statusText()).toBe(shown);
  });

  it('keeps the rank of the last ranked text when an unranked one is shown', () => {
    setAppSplashText('Ready');
    setAppSplashText('Fetching navigation data');
    expect(getAppSplashState()).toMatchObject({ text: 'Fetching navigation data', rank: 3 });
  });
});

describe('dismissAppSplash', () => {
  it('shares one completion between concurrent callers and removes the splash when the fade ends', async () => {
    const first = dismissAppSplash();
    const second = dismissAppSplash({ instant: true });
    expect(second).toBe(first);
    const splash = document.getElementById('boot-splash');
    expect(splash?.classList.contains('boot-splash--dismissed')).toBe(true);
    splash?.dispatchEvent(new Event('transitionend'));
    await first;
    expect(document.getElementById('boot-splash')).toBeNull();
  });

  it('removes the splash after 700 ms when the fade never reports its end', async () => {
    vi.useFakeTimers();
    const done = dismissAppSplash();
    vi.advanceTimersByTime(699);
    expect(document.getElementById('boot-splash')).not.toBeNull();
    vi.advanceTimersByTime(1);
    await done;
    expect(document.getElementById('boot-splash')).toBeNull();
  });

  it('removes the splash at once with instant, and resets the controller', async () => {
    setAppSplashText('Rebooting');
    await dismissAppSplash({ instant: true });
    expect(document.getElementById('boot-splash')).toBeNull();
    expect(getAppSplashState()).toEqual({ text: '', rank: 0, dismissing: false });
  });

  it('completes at once when there is no splash', async () => {
    document.getElementById('boot-splash')?.remove();
    await expect(dismissAppSplash()).resolves.toBeUndefined();
  });
});
