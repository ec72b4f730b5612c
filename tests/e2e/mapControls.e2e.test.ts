import path from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openAppPage, signIn } from './support/appPage';
import { launchChromium } from './support/browser';
import { startCrewDeskServer, type CrewDeskServer } from './support/crewdeskServer';
import { afterMapIdle, colourShare, waitForMapDrawn } from './support/mapPage';
import { repoRoot, screenshotPath } from './support/paths';

const FIXTURES = path.join(repoRoot, 'tests', 'fixtures', 'xplane');

/**
 * What the fixture server has no data for, as the style lists it: the fixture imports no
 * airspace and no grid MORA. Merged into the served style where it does not say so itself.
 */
const FIXTURE_UNAVAILABLE = {
  airspace_controlled: 'no-data',
  airspace_restrictive: 'no-data',
  airspace_fir_uir: 'no-data',
  grid_mora: 'no-data',
};

/** The sources the back-end lists: simulated weather, no traffic and no radar service. */
const FIXTURE_SOURCES = {
  sources: [
    { id: 'navdata', name: 'X-Plane fixture', mode: 'imported', url: null, edition: '2601' },
    { id: 'basemap', name: 'Natural Earth', mode: 'imported', url: 'https://www.naturalearthdata.com/', edition: null },
    { id: 'weather', name: 'CrewDesk weather', mode: 'simulated', url: null, edition: null },
  ],
};

let browser: Browser;
let server: CrewDeskServer;
let zspd: [number, number];

beforeAll(async () => {
  [server, browser] = await Promise.all([
    startCrewDeskServer({ imports: { xplane: ['apt.dat', 'nav.dat', 'fix.dat', 'awy.dat'].map((file) => path.join(FIXTURES, file)) }, basemap: true }),
    launchChromium(),
  ]);
  const airport = (await server.getClientApi('/info/airport/icao/ZSPD')) as { data: { airport_ref_longitude: number; airport_ref_latitude: number } };
  zspd = [airport.data.airport_ref_longitude, airport.data.airport_ref_latitude];
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

/** Serves the style with the fixture's list of groups without data, and the fixture's list of sources. */
async function serveFixtureLists(context: BrowserContext): Promise<void> {
  const target = new URL(server.url);
  const toServer = (url: string) => {
    const rewritten = new URL(url);
    rewritten.protocol = target.protocol;
    rewritten.host = target.host;
    return rewritten.href;
  };
  await context.route('**/crewdesk-api/map/maplibre', async (route) => {
    const response = await route.fetch({ url: toServer(route.request().url()) });
    const envelope = (await response.json()) as { data: { metadata?: Record<string, unknown> } };
    const metadata = envelope.data.metadata ?? {};
    const listed = (metadata['crewdesk:unavailable'] as Record<string, string> | undefined) ?? {};
    envelope.data.metadata = { ...metadata, 'crewdesk:unavailable': { ...FIXTURE_UNAVAILABLE, ...listed } };
    await route.fulfill({ response, json: envelope });
  });
  await context.route('**/crewdesk-api/info/sources', (route) =>
    route.fulfill({ status: 200, contentType: 'application/json', json: { code: 200, message: 'ok', data: FIXTURE_SOURCES } }),
  );
}

async function openSignedIn(
  options: { viewport: { width: number; height: number }; locale: string },
  view: { center: [number, number]; zoom: number },
): Promise<{ context: BrowserContext; page: Page }> {
  const opened = await openAppPage(browser, server, { ...options, isMobile: options.viewport.width < 600, hasTouch: options.viewport.width < 600 });
  await serveFixtureLists(opened.context);
  await opened.page.evaluate((saved) => localStorage.setItem('enroute:basemap:view', JSON.stringify(saved)), view);
  await opened.page.reload();
  await signIn(opened.page, server.account);
  await waitForMapDrawn(opened.page);
  return opened;
}

/** True when the element's box lies inside the viewport and its centre shows the element itself. */
function fullyVisible(page: Page, selector: string): Promise<{ inside: boolean; onTop: boolean }> {
  return page.evaluate((query) => {
    const element = document.querySelector(query)!;
    const box = element.getBoundingClientRect();
    const inside = box.left >= 0 && box.top >= 0 && box.right <= window.innerWidth && box.bottom <= window.innerHeight && box.width > 0;
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    // Near every corner as well as the centre (inside the rounded corners, which hit-testing
    // leaves to the parent): a control laid over a corner covers part of the item.
    const inset = Math.min(8, box.width / 4, box.height / 4);
    const corners = [
      [box.left + inset, box.top + inset],
      [box.right - inset, box.top + inset],
      [box.left + inset, box.bottom - inset],
      [box.right - inset, box.bottom - inset],
    ].map(([x, y]) => document.elementFromPoint(x!, y!));
    const onTop = [hit, ...corners].every((found) => found !== null && (found === element || element.contains(found)));
    return { inside, onTop };
  }, selector);
}

describe('map controls on a desktop screen', () => {
  it('a layer without data and a tool without a source say so, and the credits name the simulated weather', async () => {
    const { context, page } = await openSignedIn({ viewport: { width: 1900, height: 1400 }, locale: 'en-US' }, { center: zspd, zoom: 9 });

    await page.locator('[data-nv-map-toolbar="menu:airspace"]').click();
    const restricted = page.locator('[data-nv-map-menu-item="group:airspace_restrictive"]');
    await expect(restricted.textContent()).resolves.toContain('No data imported');
    await expect(restricted.getAttribute('aria-checked')).resolves.toBe('false');
    await expect(restricted.isDisabled()).resolves.toBe(true);
    await page.screenshot({ path: await screenshotPath('map-controls-airspace-no-data') });
    await page.keyboard.press('Escape');

    for (const tool of ['traffic', 'radar']) {
      const button = page.locator(`[data-nv-map-toolbar="tool:${tool}"]`);
      await expect(button.isDisabled()).resolves.toBe(true);
      await expect(button.getAttribute('title')).resolves.toContain('Not configured');
      await expect(button.getAttribute('aria-pressed')).resolves.toBe('false');
    }
    // The stored traffic switch is kept as it was (on by default).
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('enroute:map:preferences:v1') ?? '{}') as { trafficEnabled?: boolean });
    expect(stored.trafficEnabled ?? true).toBe(true);

    const credits = page.locator('[data-nv-map-credit-line]');
    await expect(credits.locator('[data-nv-credit="weather"]').textContent()).resolves.toMatch(/Weather\s*Generated by this server\s*simulated/);
    await expect(credits.locator('[data-nv-credit="navdata"]').textContent()).resolves.toContain('AIRAC 2601');
    await expect(page.locator('.maplibregl-ctrl-attrib').count()).resolves.toBe(0);
    await context.close();
  });

  it('measures between clicks, and a right-click says that searching around a point is not there yet', async () => {
    const { context, page } = await openSignedIn({ viewport: { width: 1900, height: 1400 }, locale: 'en-US' }, { center: [0.25, 0], zoom: 8 });
    await page.locator('[data-nv-map-toolbar="tool:measure"]').click();
    await page.locator('[data-nv-measure-hint]').waitFor();
    const canvas = page.locator('#enroute-chart-basemap canvas');
    await expect(canvas.evaluate((element) => (element as HTMLElement).style.cursor)).resolves.toBe('crosshair');
    await page.mouse.click(700, 600);
    await page.mouse.click(1200, 700);
    await page.waitForTimeout(500);
    await page.screenshot({ path: await screenshotPath('map-controls-measure') });
    await page.locator('[data-nv-map-toolbar="tool:measure"]').click();
    await page.locator('[data-nv-measure-hint]').waitFor({ state: 'detached' });
    await expect(canvas.evaluate((element) => (element as HTMLElement).style.cursor)).resolves.toBe('');

    await page.mouse.click(900, 500, { button: 'right' });
    const notice = page.locator('[data-nv-map-notice="contextSearchUnavailable"]');
    await expect(notice.textContent()).resolves.toBe('Search around a point is not available yet');
    await page.screenshot({ path: await screenshotPath('map-controls-context-notice') });
    await context.close();
  });

  it('Satellite without an imagery service keeps the vector base and says so, in the menu and on the map', async () => {
    const { context, page } = await openSignedIn({ viewport: { width: 1900, height: 1400 }, locale: 'zh-CN' }, { center: zspd, zoom: 9 });
    await page.locator('[data-nv-map-toolbar="preset"]').click();
    await expect(page.locator('[data-nv-map-menu-item="preset:satellite"]').textContent()).resolves.toContain('未配置卫星影像');
    await afterMapIdle(page, () => page.locator('[data-nv-map-menu-item="preset:satellite"]').click());
    await expect(page.locator('[data-nv-satellite-fallback]').textContent()).resolves.toContain('矢量底图');
    const shot = await page.screenshot({ path: await screenshotPath('map-controls-satellite-fallback') });
    // The sea off Shanghai in the day base map's water colour, not an empty background.
    expect(await colourShare(page, shot, [158, 189, 255], 6, { x: 1100, y: 200, width: 700, height: 900 })).toBeGreaterThan(0.3);
    await context.close();
  });

  it('clicking an airport symbol opens its detail view', async () => {
    const { context, page } = await openSignedIn({ viewport: { width: 1900, height: 1400 }, locale: 'en-US' }, { center: zspd, zoom: 10 });
    // The symbol stands at the airport's reference point, the centre of the map.
    await page.mouse.click(950, 700);
    await page.locator('[data-nv-airport-detail="ZSPD"]').waitFor();
    await page.screenshot({ path: await screenshotPath('map-controls-airport-click') });
    await context.close();
  });
});

describe('map controls on a phone', () => {
  it('the quick-layer row and the dock are fully visible at 390 × 844', async () => {
    const { context, page } = await openSignedIn({ viewport: { width: 390, height: 844 }, locale: 'en-US' }, { center: zspd, zoom: 8 });
    await page.screenshot({ path: await screenshotPath('map-controls-phone-dock') });
    for (const selector of ['[data-nv-quick-layer="more"]', '[data-nv-quick-layer="preset"]', '[data-nv-nav-item="profile"]', '[data-nv-nav-item="airports"]']) {
      expect(await fullyVisible(page, selector), selector).toEqual({ inside: true, onTop: true });
    }

    await page.locator('[data-nv-quick-layer="more"]').click();
    const radar = page.locator('[data-nv-map-menu-item="tool:radar"]');
    await expect(radar.textContent()).resolves.toContain('Not configured');
    await expect(page.locator('.nv-quick-sheet [data-nv-credit="weather"]').textContent()).resolves.toContain('simulated');
    await page.screenshot({ path: await screenshotPath('map-controls-phone-more') });
    await context.close();
  });
});
