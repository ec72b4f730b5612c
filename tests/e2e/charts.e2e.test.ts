import { mkdtemp, mkdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import zhAdmin from '../../src/i18n/locales/admin/zh-CN';
import { openAppPage, signIn, waitForCondition } from './support/appPage';
import { launchChromium } from './support/browser';
import { createChartPdf } from './support/chartFiles';
import { startCrewDeskServer, type CrewDeskServer } from './support/crewdeskServer';
import { repoRoot, screenshotPath } from './support/paths';

let browser: Browser;
let server: CrewDeskServer;
let chartFolder: string;

const procedures = path.join(repoRoot, 'tests/fixtures/procedures');

beforeAll(async () => {
  // A chart the user already has: a vector PDF of ZSAM, imported beside the drawn ones.
  chartFolder = await mkdtemp(path.join(tmpdir(), 'nv-e2e-charts-'));
  await mkdir(path.join(chartFolder, 'ZSAM'));
  await writeFile(path.join(chartFolder, 'ZSAM', '20-1.pdf'), createChartPdf());
  await writeFile(path.join(chartFolder, 'ZSAM', '20-1.pdf.json'), JSON.stringify({ category: 'REF', name: 'ZSAM NOISE ABATEMENT PROCEDURES' }));
  [server, browser] = await Promise.all([
    startCrewDeskServer({
      imports: {
        xplane: [path.join(repoRoot, 'tests/fixtures/e2e/airports/apt.dat'), path.join(procedures, 'navdata/fix.dat'), path.join(procedures, 'navdata/nav.dat')],
        airports: [path.join(repoRoot, 'tests/fixtures/e2e/airports/airports.json')],
        cifp: path.join(procedures, 'cifp'),
        charts: chartFolder,
      },
      operator: true,
    }),
    launchChromium(),
  ]);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (chartFolder) await rm(chartFolder, { recursive: true, force: true });
});

const settled = (locator: Locator) => locator.evaluate((element) => Promise.all(element.getAnimations({ subtree: true }).map((animation) => animation.finished)));
const names = (tab: Locator) => tab.locator('[data-nv-chart-item] .nv-chart-item__name').allInnerTexts();

async function start(theme: 'light' | 'dark', language: string) {
  const { context, page } = await openAppPage(browser, server, { viewport: { width: 1500, height: 950 } });
  await page.evaluate(
    ([choice, locale]) => {
      localStorage.setItem('app:theme:v1', choice);
      localStorage.setItem('app:locale:v1', locale);
    },
    [theme, language] as const,
  );
  await page.reload();
  await signIn(page, server.account);
  await page.locator('[data-nv-desktop-nav] [data-nv-nav-item="airports"]').click();
  const root = page.locator('[data-nv-side-panel="airports"]');
  await root.locator('[data-nv-airport-search-input]').fill('ZSAM');
  await root.locator('[data-nv-airport-card="result"][data-nv-icao="ZSAM"]').click();
  await root.locator('[data-nv-airport-detail="ZSAM"] [data-nv-tab="charts"]').click();
  const tab = root.locator('[data-nv-charts-tab]');
  await tab.locator('[data-nv-chart-item]').first().waitFor();
  return { context, page, tab };
}

/** Opens the chart named `name` from the tab and waits until the viewer shows its image. */
async function openImage(page: Page, tab: Locator, name: string): Promise<Locator> {
  await tab.locator('[data-nv-chart-item]', { hasText: name }).locator('[data-nv-chart-open]').click();
  const viewport = page.locator('[data-nv-chart-viewer="ready"] .nv-chart-stage__viewport');
  await page.locator('[data-nv-chart-viewer="ready"] [data-nv-chart-marks]').waitFor();
  await expect
    .poll(() => page.locator('.nv-chart-stage__image').evaluate((image) => (image as HTMLImageElement).complete && (image as HTMLImageElement).naturalWidth), { timeout: 30_000 })
    .toBe(1654);
  return viewport;
}

const scaleOf = async (viewport: Locator) => Number(await viewport.getAttribute('data-nv-scale'));

describe('charts drawn and served by the real server', () => {
  it('lists ZSAM by category, shows the diagram and a departure, zooms and rotates, reads the imported PDF, pins and reopens from the pinboard', { timeout: 240_000 }, async () => {
    const { context, page, tab } = await start('light', 'en-US');

    // The drawn diagram, labelled as generated.
    await expect(names(tab)).resolves.toEqual(['ZSAM AIRPORT DIAGRAM']);
    await tab.locator('[data-nv-chart-generated]').first().waitFor();
    const viewport = await openImage(page, tab, 'ZSAM AIRPORT DIAGRAM');
    const contain = await scaleOf(viewport);
    for (let i = 0; i < 2; i += 1) await page.locator('[data-nv-chart-tool="zoomIn"]').click();
    expect(await scaleOf(viewport)).toBeCloseTo(contain * 1.14 ** 2, 3);
    await page.locator('[data-nv-chart-tool="rotate"]').click();
    await expect(viewport.getAttribute('data-nv-rotation')).resolves.toBe('90');
    await page.screenshot({ path: await screenshotPath('charts-real-diagram-rotated-light-en-US') });
    await page.locator('[data-nv-chart-tool="resetView"]').click();
    await page.screenshot({ path: await screenshotPath('charts-real-diagram-light-en-US') });
    await page.keyboard.press('Escape');
    await page.locator('[data-nv-chart-viewer]').waitFor({ state: 'detached' });

    // The departures from the imported CIFP file, one chart each, with the runway in the name.
    await tab.locator('[data-nv-tab="SID"]').click();
    const departures = await names(tab);
    expect(departures.length).toBeGreaterThan(0);
    expect(departures.every((name) => /DEPARTURE \(RWY /.test(name))).toBe(true);
    const departure = departures[0] ?? '';
    await openImage(page, tab, departure);
    // Its georeference reached the viewer.
    await waitForCondition('the georeference request', () => server.requests().some((request) => request.path.includes('/charts/jeppesen/geo/ZSAM/coordinate/') && request.status === 200));
    await settled(page.locator('[data-nv-chart-viewer]'));
    await page.screenshot({ path: await screenshotPath('charts-real-departure-light-en-US') });

    // Pinned, and reopened from the pinboard.
    const item = tab.locator('[data-nv-chart-item]', { hasText: departure });
    await item.locator('[data-nv-chart-pin]').click();
    await item.locator('[data-nv-chart-pin][aria-pressed="true"]').waitFor();
    await waitForCondition('the pin to be stored', () => server.requests().some((request) => request.method === 'POST' && request.path.endsWith('/user/pinboard') && request.status === 200));
    await page.keyboard.press('Escape');
    await page.locator('[data-nv-chart-viewer]').waitFor({ state: 'detached' });
    await page.locator('[data-nv-desktop-nav] [data-nv-nav-item="pinboard"]').click();
    const card = page.locator('[data-nv-pinboard-card]');
    await card.locator('[data-nv-pinboard-row]', { hasText: departure }).waitFor();
    await page.locator('[data-nv-pinboard-layer][data-visible="true"]').waitFor();
    await settled(page.locator('[data-nv-pinboard-layer]'));
    await page.screenshot({ path: await screenshotPath('charts-real-pinboard-light-en-US') });
    await card.locator('[data-nv-pinboard-row]', { hasText: departure }).locator('[data-nv-pinboard-open]').click();
    await page.locator('[data-nv-pinboard-layer]').waitFor({ state: 'detached' });
    await page.locator('[data-nv-chart-viewer="ready"] [data-nv-chart-marks]').waitFor();
    await expect(page.locator('[data-nv-chart-header]').innerText()).resolves.toContain(departure);
    await page.keyboard.press('Escape');

    // The imported PDF: read with pdf.js, no header.
    await tab.locator('[data-nv-tab="REF"]').click();
    await tab.locator('[data-nv-chart-item]', { hasText: 'ZSAM NOISE ABATEMENT PROCEDURES' }).locator('[data-nv-chart-open]').click();
    const stage = page.locator('[data-nv-chart-viewer="ready"] [data-nv-chart-stage="pdf"]');
    await stage.locator('[data-nv-pdf-page="1"]').waitFor();
    await stage.locator('.nv-chart-pdf__loading').waitFor({ state: 'detached' });
    await expect(page.locator('[data-nv-chart-header]').count()).resolves.toBe(0);
    await page.screenshot({ path: await screenshotPath('charts-real-imported-pdf-light-en-US') });
    await context.close();
  });

  it('shows an approach chart through the night filter in the dark theme (zh-CN)', { timeout: 180_000 }, async () => {
    const { context, page, tab } = await start('dark', 'zh-CN');
    await tab.locator('[data-nv-tab="APP"]').click();
    const approaches = await names(tab);
    expect(approaches.some((name) => /RWY 05/.test(name))).toBe(true);
    await openImage(page, tab, approaches.find((name) => /RWY 05/.test(name)) ?? '');
    await expect(page.locator('.nv-chart-stage__image').evaluate((element) => getComputedStyle(element).filter)).resolves.toBe('invert(0.9) contrast(1.3) brightness(0.9) hue-rotate(180deg)');
    await settled(page.locator('[data-nv-chart-viewer]'));
    await page.screenshot({ path: await screenshotPath('charts-real-approach-dark-zh-CN') });
    await context.close();
  });

  it('covers the airport sheet on a phone, with a working toolbar', { timeout: 180_000 }, async () => {
    const { context, page } = await openAppPage(browser, server, { viewport: { width: 390, height: 844 }, hasTouch: true });
    await page.evaluate(() => localStorage.setItem('app:locale:v1', 'ja-JP'));
    await page.reload();
    await signIn(page, server.account);
    await page.locator('[data-nv-mobile-nav] [data-nv-nav-item="airports"]').click();
    const sheet = page.locator('[data-nv-floating-panel="airportMobilePanel"]');
    await sheet.locator('[data-nv-airport-search-input]').fill('ZSAM');
    await sheet.locator('[data-nv-airport-card="result"][data-nv-icao="ZSAM"]').click();
    await sheet.locator('[data-nv-airport-detail="ZSAM"] [data-nv-tab="charts"]').click();
    const tab = sheet.locator('[data-nv-charts-tab]');
    await tab.locator('[data-nv-chart-item]').first().waitFor();
    const viewport = await openImage(page, tab, 'ZSAM AIRPORT DIAGRAM');
    const contain = await scaleOf(viewport);
    // The sheet stays open under the viewer; a touch on the toolbar reaches the toolbar.
    await page.locator('[data-nv-chart-tool="zoomIn"]').tap();
    expect(await scaleOf(viewport)).toBeCloseTo(contain * 1.14, 3);
    await page.screenshot({ path: await screenshotPath('charts-real-diagram-phone-ja-JP') });
    await page.locator('[data-nv-chart-close]').tap();
    await page.locator('[data-nv-chart-viewer]').waitFor({ state: 'detached' });
    await context.close();
  });

  it('lets an operator fill an airport cache from the console and refuses a pilot', { timeout: 180_000 }, async () => {
    const operator = server.operator;
    if (!operator) throw new Error('the server has no operator account');
    const { context, page } = await openAppPage(browser, server, { viewport: { width: 1400, height: 900 } });
    await signIn(page, operator);
    await page.goto(`${server.url}/jeppesen-admin.html`);
    await page.locator('[data-adm-shell]').waitFor();
    await page.locator('[data-adm-import]').click();
    await page.locator('[data-adm-import-single]').fill('zsam');
    await page.locator('[data-adm-import-start]').click();
    const task = page.locator('[data-adm-task]').first();
    await task.locator('[data-adm-task-status="completed"]').waitFor({ timeout: 90_000 });
    const zsam = page.locator('[data-adm-airport="ZSAM"]');
    await zsam.locator('[data-adm-complete="true"]').waitFor();
    const [, total, cached] = await zsam.locator('td').allInnerTexts();
    expect(Number(total)).toBeGreaterThan(2);
    expect(cached).toBe(total);
    await expect(task.locator('[data-adm-task-progress]').innerText()).resolves.toBe(`${total} / ${total} (100%)`);
    await zsam.click();
    await expect(page.locator('[data-adm-detail="ZSAM"] [data-adm-cache-rate]').innerText()).resolves.toBe('100%');
    await page.screenshot({ path: await screenshotPath('charts-real-console-operator') });
    await context.close();

    const pilot = await openAppPage(browser, server, { viewport: { width: 1400, height: 900 } });
    await signIn(pilot.page, server.account);
    await pilot.page.goto(`${server.url}/jeppesen-admin.html`);
    await pilot.page.locator('[data-adm-shell]').waitFor();
    await expect(pilot.page.locator('[data-adm-error]').innerText()).resolves.toContain('operator');
    expect(server.requests().some((request) => request.path.endsWith('/charts/jeppesen/cache/airports') && request.status === 403)).toBe(true);
    await expect(pilot.page.locator('h1').innerText()).resolves.toBe(zhAdmin.admin.cache.title);
    await pilot.page.screenshot({ path: await screenshotPath('charts-real-console-refused') });
    await pilot.context.close();
  });
});
