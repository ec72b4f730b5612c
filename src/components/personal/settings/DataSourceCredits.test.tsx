// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../../i18n';
import { flush, render, type Rendered } from '../../../test/render';
import { waitForState } from '../../../test/waitForState';
import { DataSourceCredits } from './DataSourceCredits';

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
  vi.unstubAllGlobals();
  i18n.changeLanguage('zh-CN');
});

const SOURCES = [
  { id: 'navdata', name: 'X-Plane navigation data', mode: 'imported', url: 'https://developer.x-plane.com/docs/data-development-documentation/', edition: 'AIRAC 1310' },
  { id: 'weather', name: 'CrewDesk weather simulator', mode: 'simulated', url: null, edition: null },
  { id: 'traffic', name: 'Network feed', mode: 'live', url: 'javascript:alert(1)', edition: null },
  { id: 'basemap', name: 'Natural Earth', mode: 'imported', url: '/developer.html', edition: '5.1.2' },
];

describe('data source credits', () => {
  it('credits what the back-end lists, marks the simulated source, links only web addresses, and keeps the renderer', async () => {
    i18n.changeLanguage('en-US');
    const fetchMock = vi.fn<typeof fetch>(() => Promise.resolve(Response.json({ code: 0, message: 'ok', data: { sources: SOURCES } })));
    vi.stubGlobal('fetch', fetchMock);
    view = await render(<DataSourceCredits />);
    const container = view.container;
    await waitForState(async () => {
      await flush();
      expect(container.querySelectorAll('.nv-settings__credit')).toHaveLength(5);
    });
    const lines = [...container.querySelectorAll('.nv-settings__credit')].map((line) => ({
      text: [...line.children].map((part) => part.textContent).join(' | '),
      href: line.querySelector('a')?.getAttribute('href') ?? null,
      simulated: line.querySelector('[data-nv-credit-simulated]') !== null,
    }));
    expect(lines).toEqual([
      { text: 'Navigation data | X-Plane navigation data | AIRAC 1310', href: SOURCES[0]!.url, simulated: false },
      { text: 'Weather | CrewDesk weather simulator | Simulated', href: null, simulated: true },
      { text: 'Online traffic | Network feed', href: null, simulated: false },
      { text: 'Base map | Natural Earth | 5.1.2', href: '/developer.html', simulated: false },
      { text: 'Map rendering | MapLibre GL JS', href: 'https://maplibre.org/', simulated: false },
    ]);
    expect(container.textContent).not.toMatch(/RainViewer|OpenStreetMap|NOAA/);
    const [input] = fetchMock.mock.calls[0] ?? [];
    expect(input instanceof Request ? input.url : String(input)).toContain('/info/sources');
  });
});
