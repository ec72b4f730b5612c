// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { bindMapContextSearch, type ContextSearchMap } from './mapContextSearchBinding';

type Listener = (event: unknown) => void;

/** A map of 1000 × 700 px at 0.5 NM per pixel whose events the test fires by hand. */
function createContextMap() {
  const listeners = new Map<string, Listener[]>();
  const degreesPerPixel = (0.5 * 1852 * 360) / (Math.PI * 12_742_000);
  const map = {
    getCanvas: () => ({ clientWidth: 1000, clientHeight: 700 }),
    project: ([lon, lat]: [number, number]) => ({ x: lon / degreesPerPixel, y: -lat / degreesPerPixel }),
    unproject: ([x, y]: [number, number]) => ({ lng: x * degreesPerPixel, lat: -y * degreesPerPixel }),
    on: (type: string, handler: Listener) => listeners.set(type, [...(listeners.get(type) ?? []), handler]),
    off: (type: string, handler: Listener) => listeners.set(type, (listeners.get(type) ?? []).filter((entry) => entry !== handler)),
  };
  const fire = (type: string, event: unknown) => (listeners.get(type) ?? []).forEach((handler) => handler(event));
  const at = (x: number, y: number, touches = 1) => ({
    point: { x, y },
    lngLat: { lng: 10, lat: 0 },
    originalEvent: { touches: { length: touches }, preventDefault: vi.fn() },
  });
  return { map: map as unknown as ContextSearchMap, fire, at, listenerCount: () => [...listeners.values()].flat().length };
}

let clock = 0;
let searches: unknown[] = [];
let dismissals = 0;
const onSearch = (event: Event) => searches.push((event as CustomEvent).detail);
const onDismiss = () => (dismissals += 1);

beforeEach(() => {
  vi.useFakeTimers();
  clock = 10_000;
  searches = [];
  dismissals = 0;
  window.addEventListener('nv-map-context-search', onSearch);
  window.addEventListener('nv-map-context-search-dismiss', onDismiss);
});
afterEach(() => {
  window.removeEventListener('nv-map-context-search', onSearch);
  window.removeEventListener('nv-map-context-search-dismiss', onDismiss);
  vi.useRealTimers();
});

function bind(onUnanswered = vi.fn()) {
  const fake = createContextMap();
  const unbind = bindMapContextSearch(fake.map, { now: () => clock, onUnanswered });
  return { ...fake, unbind, onUnanswered };
}

describe('context search binding', () => {
  it('a right-click asks for a search around the point with the view radius, and suppresses the menu', () => {
    const { fire, at } = bind();
    const event = at(300, 200);
    fire('contextmenu', event);
    expect(searches).toEqual([{ lat: 0, lon: 10, radiusNm: 42 }]);
    expect(event.originalEvent.preventDefault).toHaveBeenCalled();
  });

  it.each<[string, number, number]>([
    ['500 ms apart: one search', 500, 1],
    ['900 ms apart: two searches', 900, 2],
  ])('two right-clicks %s', (_case, gap, count) => {
    const { fire, at } = bind();
    fire('contextmenu', at(1, 1));
    clock += gap;
    fire('contextmenu', at(1, 1));
    expect(searches).toHaveLength(count);
  });

  it.each<[string, number, number]>([
    ['200 ms after a right-click keeps the search', 200, 0],
    ['400 ms after a right-click dismisses it', 400, 1],
  ])('a click %s', (_case, gap, expected) => {
    const { fire, at } = bind();
    fire('contextmenu', at(1, 1));
    clock += gap;
    fire('click', at(1, 1));
    expect(dismissals).toBe(expected);
  });

  it.each<[string, (fire: (type: string, event: unknown) => void, at: ReturnType<typeof createContextMap>['at']) => void, number]>([
    ['held still', () => undefined, 1],
    ['drifting 10 px', (fire, at) => fire('touchmove', at(108, 106)), 1],
    ['drifting 15 px', (fire, at) => fire('touchmove', at(115, 100)), 0],
    ['lifted early', (fire, at) => fire('touchend', at(100, 100, 0)), 0],
    ['joined by a second finger', (fire, at) => fire('touchstart', at(100, 100, 2)), 0],
  ])('a long press %s', (_case, between, expected) => {
    const { fire, at } = bind();
    fire('touchstart', at(100, 100));
    vi.advanceTimersByTime(300);
    between(fire, at);
    vi.advanceTimersByTime(300);
    expect(searches).toHaveLength(expected);
  });

  it('says so at the point when nobody answers, and stays quiet when a listener does', () => {
    const { fire, at, onUnanswered } = bind();
    fire('contextmenu', at(300, 200));
    expect(onUnanswered).toHaveBeenCalledWith({ kind: 'contextSearchUnavailable', x: 300, y: 200 });

    const answer = (event: Event) => event.preventDefault();
    window.addEventListener('nv-map-context-search', answer);
    clock += 1000;
    fire('contextmenu', at(300, 200));
    window.removeEventListener('nv-map-context-search', answer);
    expect(onUnanswered).toHaveBeenCalledTimes(1);
    expect(searches).toHaveLength(2);
  });

  it('unbinding removes every listener and a pending press', () => {
    const { fire, at, unbind, listenerCount } = bind();
    fire('touchstart', at(100, 100));
    unbind();
    vi.advanceTimersByTime(1000);
    expect(searches).toEqual([]);
    expect(listenerCount()).toBe(0);
  });
});
