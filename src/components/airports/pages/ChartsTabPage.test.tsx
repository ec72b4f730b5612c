// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../../i18n';
import { apiService, type ApiEnvelope } from '../../../services/api/apiService';
import { chartViewerOverlayStore } from '../../../store/chartViewerOverlayStore';
import { runUserBoundResets } from '../../../store/userBoundResets';
import { flush, render, type Rendered } from '../../../test/render';
import { ChartsTabPage } from './ChartsTabPage';

type Answer = { resolve: (value: ApiEnvelope) => void; reject: (error: Error) => void };

/** Spies on one back-end operation; every call waits until the test answers it. */
function createOperation(name: 'jeppesenChartsByAirport' | 'userPinboardGet' | 'userPinboardPost' | 'jeppesenChartsImage' | 'jeppesenChartsGeo') {
  const answers: Answer[] = [];
  const spy = vi.spyOn(apiService, name).mockImplementation(() => new Promise<ApiEnvelope>((resolve, reject) => answers.push({ resolve, reject })));
  return { spy, answers, answer: (value: unknown) => answers.shift()?.resolve(value as ApiEnvelope), fail: (message: string) => answers.shift()?.reject(new Error(message)) };
}

const ok = (data: unknown) => ({ code: 0, message: 'ok', data });
const chart = (chart_id: string, name: string, type: string, extra: Record<string, unknown> = {}) => ({ chart_id, name, type, airport_icao: 'ZSAM', ...extra });
const CHARTS = [
  chart('10-9', 'AIRPORT DIAGRAM', 'APT', { source: 'generated', generated: true, airac_cycle: '2513' }),
  chart('10-9A', 'PARKING STANDS', 'APT'),
  chart('11-1', 'ILS RWY 05', 'APP', { geo_collaborated: true }),
  chart('11-2', 'RNAV (GNSS) RWY 23', 'APP'),
  chart('12-1', 'VOR RWY 05', 'APP'),
  chart('10-2', 'XULIN 1D DEPARTURE', 'SID'),
  chart('13-1', 'CIRCLING MINIMUMS', 'APP'),
];
const PLANVIEW = { latlng: { lat1: 24, lng1: 118, lat2: 25, lng2: 119 }, pixels: { x1: 10, y1: 990, x2: 990, y2: 10 } };

let view: Rendered | null = null;
let api: Record<'list' | 'pinboard' | 'post' | 'image' | 'geo', ReturnType<typeof createOperation>>;

async function show() {
  view = await render(<ChartsTabPage icao="ZSAM" />);
}

/** Shows the tab with the charts above and an empty pinboard, both answered. */
async function showLoaded(pinned: string[] = []) {
  await show();
  api.list.answer(ok(CHARTS));
  api.pinboard.answer(ok({ pinboard: pinned.map((id) => ({ pin_id: `p-${id}`, chart_id: id, data: chart(id, `Chart ${id}`, 'APP') })) }));
  await flush();
}

const query = (selector: string) => view?.container.querySelector<HTMLElement>(selector) ?? null;
const all = (selector: string) => [...(view?.container.querySelectorAll<HTMLElement>(selector) ?? [])];
const sections = () => all('[data-nv-section]').map((section) => `${section.querySelector('.nv-apt-section__title')?.textContent}: ${[...section.querySelectorAll('[data-nv-chart-item]')].map((item) => item.getAttribute('data-nv-chart-item')).join(' ')}`);
const click = (selector: string) =>
  act(() => {
    query(selector)?.click();
  });
const press = (key: string) =>
  act(() => {
    query('[role="tablist"]')?.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
  });
const pinState = (chartId: string) => query(`[data-nv-chart-item="${chartId}"] [data-nv-chart-pin]`)?.getAttribute('aria-pressed');

async function type(text: string) {
  const input = query('[data-nv-charts-search]') as HTMLInputElement;
  await act(async () => {
    // Through the element's own setter, so that the view sees a change as from typing.
    Reflect.set(HTMLInputElement.prototype, 'value', text, input);
    input.dispatchEvent(new Event('input', { bubbles: true }));
    await Promise.resolve();
  });
}

beforeAll(() => i18n.changeLanguage('en-US'));
beforeEach(() => {
  api = {
    list: createOperation('jeppesenChartsByAirport'),
    pinboard: createOperation('userPinboardGet'),
    post: createOperation('userPinboardPost'),
    image: createOperation('jeppesenChartsImage'),
    geo: createOperation('jeppesenChartsGeo'),
  };
});
afterEach(() => {
  view?.unmount();
  view = null;
  runUserBoundResets();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('ChartsTabPage', () => {
  it('loads the list and the pinboard together, then shows the airport charts in one group', async () => {
    await show();
    expect(query('[role="status"]')?.textContent).toBe('Loading charts');
    expect(api.list.spy.mock.calls[0]?.[0]).toBe('ZSAM');
    expect(api.pinboard.spy).toHaveBeenCalledTimes(1);
    api.list.answer(ok(CHARTS));
    await flush();
    expect(query('[role="status"]')).not.toBeNull();
    api.pinboard.answer(ok({ pinboard: [] }));
    await flush();
    expect(sections()).toEqual(['Airport Charts: 10-9 10-9A']);
    expect(query('[data-nv-chart-item="10-9"] .nv-chart-item__meta')?.textContent).toContain('ZSAM · APT');
    expect(query('[data-nv-chart-generated]')?.title).toBe('Drawn by CrewDesk from the navigation data of AIRAC 2513 – not for navigation');
    expect(query('[data-nv-chart-item="10-9A"] [data-nv-chart-generated]')).toBeNull();
  });

  it('switches category by click and by keyboard, groups by runway with General last', async () => {
    await showLoaded();
    click('[data-nv-tab="APP"]');
    expect(sections()).toEqual(['RW05: 11-1 12-1', 'RW23: 11-2', 'General: 13-1']);
    press('ArrowLeft');
    expect(query('[data-nv-tab="STAR"]')?.getAttribute('aria-selected')).toBe('true');
    expect(query('[role="tabpanel"] .nv-apt-empty')?.textContent).toBe('No charts in this category');
    press('End');
    press('ArrowRight');
    expect(query('[data-nv-tab="APT"]')?.getAttribute('aria-selected')).toBe('true');
    expect(document.activeElement).toBe(query('[data-nv-tab="APT"]'));
  });

  it.each([
    ['a name', ' ils ', ['RW05: 11-1']],
    ['an id', '11-2', ['RW23: 11-2']],
    ['the type', 'app', ['RW05: 11-1 12-1', 'RW23: 11-2', 'General: 13-1']],
    ['nothing that matches', 'NDB', []],
  ])('filters the active category by %s', async (_label, text, expected) => {
    await showLoaded();
    click('[data-nv-tab="APP"]');
    await type(text);
    expect(sections()).toEqual(expected);
  });

  it('shows a failed list as its error with Retry, and Retry loads again', async () => {
    await show();
    api.list.answer({ code: 503, message: 'Chart provider unavailable', data: null });
    api.pinboard.answer(ok({ pinboard: [] }));
    await flush();
    expect(query('[data-nv-charts-error]')?.textContent).toContain('Chart provider unavailable');
    expect(query('.nv-apt-empty')).toBeNull();
    click('[data-nv-charts-retry]');
    expect(query('[role="status"]')?.textContent).toBe('Loading charts');
    expect(api.list.spy).toHaveBeenCalledTimes(2);
    api.list.answer(ok(CHARTS));
    await flush();
    expect(query('[data-nv-charts-error]')).toBeNull();
    expect(sections()).toEqual(['Airport Charts: 10-9 10-9A']);
  });

  it('shows the charts, none pinned, when the pinboard cannot be read', async () => {
    await show();
    api.list.answer(ok(CHARTS));
    api.pinboard.fail('offline');
    await flush();
    expect(sections()).toEqual(['Airport Charts: 10-9 10-9A']);
    expect(pinState('10-9')).toBe('false');
  });

  it('pins at once and shows the pin undone when the service refuses both tries', async () => {
    await showLoaded(['10-9A']);
    expect(pinState('10-9A')).toBe('true');
    click('[data-nv-chart-item="10-9"] [data-nv-chart-pin]');
    expect(pinState('10-9')).toBe('true');
    expect(query('[data-nv-chart-item="10-9"] [data-nv-chart-pin]')?.getAttribute('aria-label')).toBe('Unpin chart');
    expect(api.post.spy.mock.calls[0]?.[0]).toEqual({ action: 'add', chart_id: '10-9' });
    api.post.fail('refused');
    await flush();
    api.post.fail('refused again');
    await flush();
    expect(pinState('10-9')).toBe('false');
    expect(pinState('10-9A')).toBe('true');
    expect(chartViewerOverlayStore.getState().phase).toBe('closed');
  });

  it('opens a clicked chart, marks it active and hands its georeference to the viewer', async () => {
    vi.stubGlobal('fetch', vi.fn(() => Promise.resolve(new Response(new Blob(['%PDF'], { type: 'application/pdf' })))));
    await showLoaded();
    click('[data-nv-tab="APP"]');
    click('[data-nv-chart-item="11-1"] [data-nv-chart-open]');
    expect(chartViewerOverlayStore.getState()).toMatchObject({ phase: 'loading', chartId: '11-1', airportIcao: 'ZSAM', title: 'ILS RWY 05', geoCollaborated: true });
    expect(query('[data-nv-chart-item="11-1"]')?.getAttribute('data-active')).toBe('true');
    expect(query('[data-nv-chart-item="12-1"]')?.getAttribute('data-active')).toBe('false');
    expect(api.geo.spy).not.toHaveBeenCalled();
    api.image.answer(ok({ url: 'https://charts.example/11-1.pdf', expire_in: 60, type: 'application/pdf' }));
    await vi.waitFor(() => expect(api.geo.spy).toHaveBeenCalledTimes(1));
    expect(chartViewerOverlayStore.getState()).toMatchObject({ phase: 'ready', variant: 'pdf', geoPlanview: null });
    expect(api.geo.spy.mock.calls[0]?.slice(0, 2)).toEqual(['ZSAM', '11-1']);
    api.geo.answer(ok({ planview: PLANVIEW }));
    await vi.waitFor(() => expect(chartViewerOverlayStore.getState().geoPlanview).toEqual(PLANVIEW));
  });
});
