// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { PrimaryPanelCoordinatorContext } from '../../hooks/panels/usePrimaryPanelCoordinator';
import { i18n } from '../../i18n';
import { apiService, type ApiEnvelope } from '../../services/api/apiService';
import { chartViewerOverlayStore } from '../../store/chartViewerOverlayStore';
import { pinboardOverlayStore } from '../../store/pinboardOverlayStore';
import { runUserBoundResets } from '../../store/userBoundResets';
import { flush, render, type Rendered } from '../../test/render';
import { primaryPanelCoordinator } from '../primaryPanels';
import { PINBOARD_FADE_OUT_MS, PinboardOverlay } from './PinboardOverlay';

type Answer = { resolve: (value: ApiEnvelope) => void; reject: (error: Error) => void };

/** Spies on one back-end operation; every call waits until the test answers it. */
function createOperation(name: 'userPinboardGet' | 'userPinboardPost' | 'jeppesenChartsImage') {
  const answers: Answer[] = [];
  const spy = vi.spyOn(apiService, name).mockImplementation(() => new Promise<ApiEnvelope>((resolve, reject) => answers.push({ resolve, reject })));
  return { spy, answer: (value: unknown) => answers.shift()?.resolve(value as ApiEnvelope), fail: (message: string) => answers.shift()?.reject(new Error(message)) };
}

const entry = (chartId: string, data?: Record<string, unknown>) => ({ pin_id: `p-${chartId}`, chart_id: chartId, created_at: '2026-12-01', data });
const chartData = (chartId: string, name: string, airport: string, type = 'APP') => ({ chart_id: chartId, name, airport_icao: airport, type });
const board = (...entries: unknown[]) => ({ code: 0, message: 'ok', data: { pinboard: entries } });
const BOARD = board(
  entry('11-1', chartData('11-1', 'ILS RWY 05', 'ZSAM')),
  entry('10-9', chartData('10-9', 'airport diagram', 'ZSAM', 'APT')),
  entry('30-1', chartData('30-1', 'RNAV RWY 17L', 'ZSPD')),
  entry('LOOSE-7'),
);

let view: Rendered | null = null;
let api: Record<'get' | 'post' | 'image', ReturnType<typeof createOperation>>;

const query = (selector: string) => document.querySelector<HTMLElement>(selector);
const all = (selector: string) => [...document.querySelectorAll<HTMLElement>(selector)];
const sections = () =>
  all('[data-nv-pinboard-content] [data-nv-section]').map(
    (section) => `${section.querySelector('.nv-apt-section__title')?.textContent}: ${[...section.querySelectorAll('[data-nv-pinboard-row]')].map((row) => row.querySelector('.nv-pinboard-row__name')?.textContent).join(', ')}`,
  );
const click = (selector: string) =>
  act(() => {
    query(selector)?.click();
  });

function setScreen(wide: boolean) {
  vi.stubGlobal('matchMedia', (media: string) => ({ matches: wide && media === '(min-width: 768px)', media, addEventListener: () => undefined, removeEventListener: () => undefined }));
}

const mount = () =>
  render(
    <PrimaryPanelCoordinatorContext value={primaryPanelCoordinator}>
      <PinboardOverlay />
    </PrimaryPanelCoordinatorContext>,
  );

/** Opens the window with the board above answered. */
async function showOpen(answer: unknown = BOARD) {
  view = await mount();
  act(() => pinboardOverlayStore.getState().show());
  api.get.answer(answer);
  await flush();
}

beforeAll(() => i18n.changeLanguage('en-US'));
beforeEach(() => {
  setScreen(true);
  api = { get: createOperation('userPinboardGet'), post: createOperation('userPinboardPost'), image: createOperation('jeppesenChartsImage') };
});
afterEach(() => {
  view?.unmount();
  view = null;
  runUserBoundResets();
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('PinboardOverlay', () => {
  it('loads on opening and lists by airport, an entry without data under UNKN as REF', async () => {
    view = await mount();
    expect(query('[data-nv-pinboard-card]')).toBeNull();
    act(() => pinboardOverlayStore.getState().show());
    expect(query('[role="status"]')?.textContent).toBe('Loading Pinboard');
    expect(query('[data-nv-pinboard-layer]')?.getAttribute('data-visible')).toBe('false');
    await vi.waitFor(() => expect(query('[data-nv-pinboard-layer]')?.getAttribute('data-visible')).toBe('true'));
    const dialog = query('[role="dialog"]');
    expect(dialog?.getAttribute('aria-modal')).toBe('true');
    expect(document.getElementById(dialog?.getAttribute('aria-labelledby') ?? '')?.textContent).toBe('Chart Pinboard');
    api.get.answer(BOARD);
    await flush();
    expect(sections()).toEqual(['UNKN (1): LOOSE-7', 'ZSAM (2): airport diagram, ILS RWY 05', 'ZSPD (1): RNAV RWY 17L']);
    expect(query('[data-nv-pinboard-row="LOOSE-7"] .nv-pinboard-row__category')?.textContent).toBe('REF');
  });

  it('filters by name, dropping the airports left empty, and folds sections through the store', async () => {
    await showOpen();
    await act(async () => {
      pinboardOverlayStore.getState().setQuery(' rwy ');
      await Promise.resolve();
    });
    expect(sections()).toEqual(['ZSAM (1): ILS RWY 05', 'ZSPD (1): RNAV RWY 17L']);
    act(() => pinboardOverlayStore.getState().toggleAirport('ZSPD'));
    expect(sections()).toEqual(['ZSAM (1): ILS RWY 05', 'ZSPD (1): ']);
    await act(async () => {
      pinboardOverlayStore.getState().setQuery('NDB');
      await Promise.resolve();
    });
    expect(query('[data-nv-pinboard-empty]')?.textContent).toBe(
      'No pinned charts yet. Pin charts from the airport charts tab or procedure recommendations.',
    );
  });

  it('shows a failed load in the error box', async () => {
    view = await mount();
    act(() => pinboardOverlayStore.getState().show());
    api.get.answer({ code: 500, message: '', data: null });
    await flush();
    expect(query('[data-nv-pinboard-error]')?.textContent).toBe('Failed to load Pinboard');
    expect(query('[role="status"]')).toBeNull();
    expect(query('[data-nv-pinboard-empty]')).toBeNull();
  });

  it('unpins a row at once and brings it back when the service refuses', async () => {
    await showOpen();
    click('[data-nv-pinboard-row="30-1"] [data-nv-pinboard-unpin]');
    expect(sections()).toEqual(['UNKN (1): LOOSE-7', 'ZSAM (2): airport diagram, ILS RWY 05']);
    expect(api.post.spy.mock.calls[0]?.[0]).toEqual({ action: 'remove', chart_id: '30-1' });
    api.post.fail('no');
    await flush();
    api.post.fail('still no');
    await flush();
    expect(sections()).toContain('ZSPD (1): RNAV RWY 17L');
  });

  it('closes before opening a chart in the viewer, and is removed after its fade', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    await showOpen();
    click('[data-nv-pinboard-row="11-1"] [data-nv-pinboard-open]');
    expect(pinboardOverlayStore.getState().open).toBe(false);
    expect(chartViewerOverlayStore.getState()).toMatchObject({ phase: 'loading', chartId: '11-1', airportIcao: 'ZSAM', title: 'ILS RWY 05' });
    expect(query('[data-nv-pinboard-layer]')?.getAttribute('data-visible')).toBe('false');
    act(() => {
      vi.advanceTimersByTime(PINBOARD_FADE_OUT_MS - 1);
    });
    expect(query('[data-nv-pinboard-layer]')).not.toBeNull();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(query('[data-nv-pinboard-layer]')).toBeNull();
  });

  it.each([
    ['Escape', () => act(() => void document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })))],
    ['the backdrop', () => click('[data-nv-pinboard-backdrop]')],
    ['the close button', () => click('[data-nv-pinboard-close]')],
  ])('closes on %s', async (_label, close) => {
    await showOpen();
    close();
    expect(pinboardOverlayStore.getState().open).toBe(false);
  });

  it('is a bottom sheet with its title and close button on phones', async () => {
    setScreen(false);
    await showOpen();
    const sheet = query('[data-nv-floating-panel="pinboardSheet"]');
    expect(sheet?.getAttribute('aria-label')).toBe('Chart Pinboard');
    expect(sheet?.getAttribute('data-nv-snap')).toBe('0.7');
    expect(sections()).toHaveLength(3);
    click('[data-nv-floating-panel="pinboardSheet"] [data-nv-pinboard-close]');
    expect(query('[data-nv-floating-panel="pinboardSheet"]')).toBeNull();
  });
});
