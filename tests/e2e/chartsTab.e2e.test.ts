import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, BrowserContext, Locator, Page } from 'playwright-core';
import enAirports from '../../src/i18n/locales/airports/en-US';
import jaAirports from '../../src/i18n/locales/airports/ja-JP';
import zhAirports from '../../src/i18n/locales/airports/zh-CN';
import enPinboard from '../../src/i18n/locales/pinboard/en-US';
import jaPinboard from '../../src/i18n/locales/pinboard/ja-JP';
import zhPinboard from '../../src/i18n/locales/pinboard/zh-CN';
import { openAppPage, signIn, waitForCondition } from './support/appPage';
import { launchChromium } from './support/browser';
import { startCrewDeskServer, type CrewDeskServer } from './support/crewdeskServer';
import { repoRoot, screenshotPath } from './support/paths';

let browser: Browser;
let server: CrewDeskServer;

beforeAll(async () => {
  [server, browser] = await Promise.all([
    startCrewDeskServer({
      imports: {
        xplane: [path.join(repoRoot, 'tests/fixtures/e2e/airports/apt.dat')],
        airports: [path.join(repoRoot, 'tests/fixtures/e2e/airports/airports.json')],
      },
    }),
    launchChromium(),
  ]);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

const chart = (chart_id: string, name: string, type: string, extra: Record<string, unknown> = {}) => ({
  chart_id,
  airport_icao: 'ZSAM',
  name,
  type,
  geo_collaborated: false,
  recommend_procedures: [],
  recommend_runways: [],
  url: '',
  created_at: '2026-12-01',
  ...extra,
});

/** ZSAM's charts: a generated diagram and provider charts of every category. */
const CHARTS = [
  chart('ZSAM-APT-1', 'AIRPORT DIAGRAM', 'APT', { source: 'generated', generated: true, airac_cycle: '2513', revision_date: '2026-11-27' }),
  chart('10-9A', 'PARKING STANDS AND DOCKING GUIDANCE WEST APRON', 'APT', { source: 'imported', generated: false }),
  chart('10-3', 'XULIN 1D DEPARTURE RWY 05', 'SID'),
  chart('10-3A', 'LAMEN 2D DEPARTURE RWY 05', 'SID'),
  chart('10-2', 'DOGAR 1A ARRIVAL RWY 23', 'STAR'),
  chart('11-1', 'ILS OR LOC RWY 05', 'APP', { geo_collaborated: true }),
  chart('11-2', 'RNAV (GNSS) RWY 23', 'APP'),
  chart('13-1', 'CIRCLING AND SIDESTEP MINIMUMS', 'APP'),
  chart('10-1P', 'NOISE ABATEMENT PROCEDURES', 'NOISE'),
];

/** A one-pixel PNG for the chart file downloads. */
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

/** Answers the chart, chart file and pinboard operations from memory; the pinboard keeps what is pinned. */
async function routeCharts(context: BrowserContext) {
  const pinned: string[] = ['30-1'];
  const asked = { images: [] as string[], geo: [] as string[] };
  const json = (data: unknown) => ({ status: 200, contentType: 'application/json', body: JSON.stringify({ code: 0, message: 'ok', data }) });
  const entry = (id: string) => {
    const record = id === '30-1' ? chart('30-1', 'ILS RWY 35L', 'APP', { airport_icao: 'ZSPD' }) : CHARTS.find((item) => item.chart_id === id);
    return { pin_id: `pin-${id}`, chart_id: id, created_at: '2026-12-21T18:00:00Z', data: record };
  };
  await context.route('**/crewdesk-api/charts/jeppesen/ZSAM', (route) => route.fulfill(json(CHARTS)));
  await context.route('**/crewdesk-api/charts/jeppesen/image/*', async (route) => {
    const url = new URL(route.request().url());
    const id = decodeURIComponent(url.pathname.split('/').at(-1) ?? '');
    asked.images.push(id);
    await route.fulfill(json({ url: `${url.origin}/e2e-chart-files/${id}.png`, expire_in: 600, type: 'image/png' }));
  });
  await context.route('**/e2e-chart-files/*', (route) => route.fulfill({ status: 200, contentType: 'image/png', body: PNG }));
  await context.route('**/crewdesk-api/charts/jeppesen/geo/**', async (route) => {
    asked.geo.push(new URL(route.request().url()).pathname.split('/').slice(-3).join('/'));
    await route.fulfill(json({ planview: { latlng: { lat1: 24.5, lng1: 118.1, lat2: 24.6, lng2: 118.2 }, pixels: { x1: 10, y1: 990, x2: 990, y2: 10 } } }));
  });
  await context.route('**/crewdesk-api/user/pinboard', async (route) => {
    const request = route.request();
    if (request.method() === 'POST') {
      const body = request.postDataJSON() as { action: string; chart_id: string };
      if (body.action === 'add' && !pinned.includes(body.chart_id)) pinned.push(body.chart_id);
      if (body.action === 'remove') pinned.splice(pinned.indexOf(body.chart_id) >>> 0, 1);
      return route.fulfill(json(null));
    }
    return route.fulfill(json({ pinboard: pinned.map(entry) }));
  });
  return { pinned, asked };
}

const texts = (locator: Locator) => locator.evaluateAll((elements) => elements.map((element) => element.textContent?.trim() ?? ''));
const settled = (locator: Locator) => locator.evaluate((element) => Promise.all(element.getAnimations({ subtree: true }).map((animation) => animation.finished)));

async function startIn(theme: 'light' | 'dark', viewport: { width: number; height: number }, language: string) {
  const { context, page } = await openAppPage(browser, server, { viewport, hasTouch: viewport.width < 768 });
  const routes = await routeCharts(context);
  await page.evaluate(
    ([choice, locale]) => {
      localStorage.setItem('app:theme:v1', choice);
      localStorage.setItem('app:locale:v1', locale);
    },
    [theme, language] as const,
  );
  await page.reload();
  await signIn(page, server.account);
  return { context, page, ...routes };
}

async function openChartsTab(root: Locator): Promise<Locator> {
  await root.locator('[data-nv-airport-search-input]').fill('ZSAM');
  await root.locator('[data-nv-airport-card="result"][data-nv-icao="ZSAM"]').click();
  await root.locator('[data-nv-airport-detail="ZSAM"] [data-nv-tab="charts"]').click();
  const tab = root.locator('[data-nv-charts-tab]');
  await tab.locator('[data-nv-chart-item]').first().waitFor();
  return tab;
}

/** Waits until every image of the page has loaded and animations have ended. */
async function shoot(page: Page, root: Locator, name: string) {
  await settled(root);
  await page.screenshot({ path: await screenshotPath(name) });
}

const TABLES = {
  'en-US': { airports: enAirports, pinboard: enPinboard },
  'zh-CN': { airports: zhAirports, pinboard: zhPinboard },
  'ja-JP': { airports: jaAirports, pinboard: jaPinboard },
} as const;

describe('the Charts tab and the pinboard, charts answered by the test', () => {
  it('browses categories, pins a chart, and reopens it from the pinboard (wide, light, en-US)', { timeout: 120_000 }, async () => {
    const { context, page, pinned, asked } = await startIn('light', { width: 1400, height: 900 }, 'en-US');
    const table = TABLES['en-US'];
    await page.locator('[data-nv-desktop-nav] [data-nv-nav-item="pinboard"]').waitFor();
    await page.locator('[data-nv-desktop-nav] [data-nv-nav-item="airports"]').click();
    const root = page.locator('[data-nv-side-panel="airports"]');
    const tab = await openChartsTab(root);

    await expect(texts(tab.locator('[data-nv-section] .nv-apt-section__title'))).resolves.toEqual([table.airports.airports.charts.groups.airport]);
    await expect(tab.locator('[data-nv-chart-generated]').getAttribute('title')).resolves.toBe(
      table.airports.airports.charts.generatedHintCycle.replace('{{cycle}}', '2513'),
    );
    await shoot(page, root, 'charts-tab-apt-desktop-light-en-US');

    await tab.locator('[data-nv-tab="APP"]').click();
    await expect(texts(tab.locator('[data-nv-section] .nv-apt-section__title'))).resolves.toEqual(['RW05', 'RW23', table.airports.airports.charts.groups.general]);
    await tab.locator('[data-nv-tab="APP"]').press('ArrowRight');
    await expect(tab.getAttribute('data-nv-charts-tab')).resolves.toBe('REF');
    await expect(texts(tab.locator('[data-nv-chart-item] .nv-chart-item__name'))).resolves.toEqual(['NOISE ABATEMENT PROCEDURES']);
    await tab.locator('[data-nv-tab="REF"]').press('ArrowLeft');

    await tab.locator('[data-nv-chart-item="11-1"] [data-nv-chart-pin]').click();
    await tab.locator('[data-nv-chart-item="11-1"] [data-nv-chart-pin][aria-pressed="true"]').waitFor();
    await waitForCondition('the pin to reach the service', () => pinned.includes('11-1'));
    expect(asked.images).toEqual([]);
    await tab.locator('[data-nv-charts-search]').fill('rwy 05');
    await expect(texts(tab.locator('[data-nv-chart-item] .nv-chart-item__name'))).resolves.toEqual(['ILS OR LOC RWY 05']);
    await shoot(page, root, 'charts-tab-app-desktop-light-en-US');

    await page.locator('[data-nv-desktop-nav] [data-nv-nav-item="pinboard"]').click();
    const card = page.locator('[data-nv-pinboard-card]');
    await card.locator('[data-nv-pinboard-row="11-1"]').waitFor();
    await expect(page.getByRole('dialog', { name: table.pinboard.pinboard.title }).count()).resolves.toBe(1);
    await expect(texts(card.locator('[data-nv-section] .nv-apt-section__title'))).resolves.toEqual(['ZSAM (1)', 'ZSPD (1)']);
    const [cardBox] = await Promise.all([card.boundingBox()]);
    // Beside the navigation (48 px) and the open airports panel (360 px), 14 px in.
    expect(cardBox && Math.round(cardBox.x)).toBe(48 + 360 + 14);
    await page.locator('[data-nv-pinboard-layer][data-visible="true"]').waitFor();
    await shoot(page, page.locator('[data-nv-pinboard-layer]'), 'pinboard-desktop-light-en-US');

    await card.locator('[data-nv-pinboard-row="11-1"] [data-nv-pinboard-open]').click();
    await page.locator('[data-nv-pinboard-layer]').waitFor({ state: 'detached' });
    await waitForCondition('the chart file to be asked for', () => asked.images.includes('11-1'));
    await tab.locator('[data-nv-chart-item="11-1"][data-active="true"]').waitFor();
    await context.close();
  });

  for (const [theme, language] of [
    ['dark', 'zh-CN'],
    ['light', 'ja-JP'],
    ['dark', 'en-US'],
  ] as const) {
    it(`shows the tab and the pinboard on a wide screen (${theme}, ${language})`, { timeout: 120_000 }, async () => {
      const { context, page, asked } = await startIn(theme, { width: 1400, height: 900 }, language);
      await page.locator('[data-nv-desktop-nav] [data-nv-nav-item="airports"]').click();
      const root = page.locator('[data-nv-side-panel="airports"]');
      const tab = await openChartsTab(root);
      await tab.locator('[data-nv-tab="SID"]').click();
      await tab.locator('[data-nv-chart-item="10-3"] [data-nv-chart-open]').click();
      await tab.locator('[data-nv-chart-item="10-3"][data-active="true"]').waitFor();
      await waitForCondition('the georeference to be asked for', () => asked.geo.includes('ZSAM/coordinate/10-3'));
      await shoot(page, root, `charts-tab-sid-desktop-${theme}-${language}`);
      await page.locator('[data-nv-desktop-nav] [data-nv-nav-item="pinboard"]').click();
      await page.locator('[data-nv-pinboard-layer][data-visible="true"] [data-nv-pinboard-row="30-1"]').waitFor();
      await shoot(page, page.locator('[data-nv-pinboard-layer]'), `pinboard-desktop-${theme}-${language}`);
      await page.keyboard.press('Escape');
      await page.locator('[data-nv-pinboard-layer]').waitFor({ state: 'detached' });
      await context.close();
    });
  }

  for (const [theme, language] of [
    ['light', 'zh-CN'],
    ['dark', 'ja-JP'],
  ] as const) {
    it(`keeps the tab on a phone and opens the pinboard as a sheet (${theme}, ${language})`, { timeout: 120_000 }, async () => {
      const { context, page } = await startIn(theme, { width: 390, height: 844 }, language);
      const table = TABLES[language];
      await page.locator('[data-nv-mobile-nav] [data-nv-nav-item="airports"]').click();
      const sheet = page.locator('[data-nv-floating-panel="airportMobilePanel"]');
      const tab = await openChartsTab(sheet);
      await tab.locator('[data-nv-tab="APP"]').click();
      await sheet.locator('[data-nv-airport-detail="ZSAM"] [data-nv-tab="info"]').click();
      await sheet.locator('[data-nv-airport-detail="ZSAM"] [data-nv-tab="charts"]').click();
      await expect(tab.getAttribute('data-nv-charts-tab')).resolves.toBe('APP');
      await shoot(page, sheet, `charts-tab-phone-${theme}-${language}`);

      await page.locator('[data-nv-floating-panel-layer="airportMobilePanel"] [data-nv-sheet-backdrop]').click({ position: { x: 20, y: 20 } });
      await sheet.waitFor({ state: 'detached' });
      const dock = page.locator('[data-nv-mobile-nav]');
      await expect(dock.locator('[data-nv-nav-item="pinboard"]').getAttribute('aria-label')).resolves.toBe(table.pinboard.nav.openPinboard);
      await shoot(page, dock, `pinboard-phone-button-${theme}-${language}`);
      await dock.locator('[data-nv-nav-item="pinboard"]').click();
      const pinboardSheet = page.locator('[data-nv-floating-panel="pinboardSheet"]');
      await pinboardSheet.locator('[data-nv-pinboard-row="30-1"]').waitFor();
      await expect(pinboardSheet.getAttribute('aria-label')).resolves.toBe(table.pinboard.pinboard.title);
      await shoot(page, pinboardSheet, `pinboard-phone-${theme}-${language}`);
      await pinboardSheet.locator('[data-nv-pinboard-close]').click();
      await pinboardSheet.waitFor({ state: 'detached' });
      await context.close();
    });
  }
});
