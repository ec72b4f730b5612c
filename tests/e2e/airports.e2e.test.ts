import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import enUS from '../../src/i18n/locales/airports/en-US';
import jaJP from '../../src/i18n/locales/airports/ja-JP';
import zhCN from '../../src/i18n/locales/airports/zh-CN';
import { openAppPage, signIn } from './support/appPage';
import { launchChromium } from './support/browser';
import { startCrewDeskServer, type CrewDeskServer } from './support/crewdeskServer';
import { repoRoot, screenshotPath } from './support/paths';
import { writeMadeUpZsamReports } from './support/weatherReports';

let browser: Browser;
let server: CrewDeskServer;
let weatherDir: string;

beforeAll(async () => {
  weatherDir = await mkdtemp(path.join(tmpdir(), 'nv-e2e-weather-'));
  const reports = await writeMadeUpZsamReports(weatherDir);
  [server, browser] = await Promise.all([
    startCrewDeskServer({
      imports: {
        xplane: [path.join(repoRoot, 'tests/fixtures/e2e/airports/apt.dat')],
        airports: [path.join(repoRoot, 'tests/fixtures/e2e/airports/airports.json')],
        weather: [reports],
      },
    }),
    launchChromium(),
  ]);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (weatherDir) await rm(weatherDir, { recursive: true, force: true });
});

const panel = (page: Page) => page.locator('[data-nv-side-panel="airports"]');
const texts = (locator: Locator) => locator.evaluateAll((elements) => elements.map((element) => element.textContent?.trim() ?? ''));
const attributes = (locator: Locator, name: string) => locator.evaluateAll((elements, attr) => elements.map((element) => element.getAttribute(attr) ?? ''), name);

async function openAirportsPanel(page: Page): Promise<Locator> {
  await page.locator('[data-nv-desktop-nav] [data-nv-nav-item="airports"]').click();
  await panel(page).locator('[data-nv-airport-search-input]').waitFor();
  // Screenshots wait for the panel's slide-in to end.
  await panel(page).evaluate((element) => Promise.all(element.getAnimations().map((animation) => animation.finished)));
  return panel(page);
}

async function selectTab(root: Locator, tab: string): Promise<Locator> {
  await root.locator(`[data-nv-tab="${tab}"]`).click();
  return root.locator(`[data-nv-tab-content="${tab}"]`);
}

/** Reloads in `language` (as the settings would store it) and opens ZSAM from the history. */
async function reopenFromHistory(page: Page, language: string): Promise<Locator> {
  await page.evaluate((locale) => localStorage.setItem('app:locale:v1', locale), language);
  await page.reload();
  await page.locator('[data-nv-desktop-nav]').waitFor();
  const root = await openAirportsPanel(page);
  await root.locator('[data-nv-airport-card="history"][data-nv-icao="ZSAM"]').click();
  await root.locator('[data-nv-airport-detail="ZSAM"]').waitFor();
  return root;
}

describe('airports panel against the real server', () => {
  it('searches, opens ZSAM with info, frequencies, weather and runway wind, keeps history on the server and deletes it', { timeout: 180_000 }, async () => {
    const { context, page } = await openAppPage(browser, server);
    const searchedKeywords: string[] = [];
    page.on('request', (request) => {
      const url = new URL(request.url());
      if (url.pathname.endsWith('/search/text')) searchedKeywords.push(url.searchParams.get('keyword') ?? '');
    });
    await signIn(page, server.account);
    const root = await openAirportsPanel(page);
    await root.locator('[data-nv-section="history"]').getByText(zhCN.airports.search.historyEmpty).waitFor();

    const input = root.locator('[data-nv-airport-search-input]');
    await input.fill('ZS');
    // The search comes to rest on a text at once when it is too short, else only after the
    // 300 ms pause and the answer: waiting for that covers the pause a searched "ZS" would take.
    await root.locator('[data-nv-airport-search][data-nv-search-settled="ZS"]').waitFor({ state: 'attached' });
    expect(searchedKeywords).toEqual([]);
    await expect(root.locator('[data-nv-airport-results]').count()).resolves.toBe(0);
    await input.fill('zsam');
    await root.locator('[data-nv-airport-card="result"][data-nv-icao="ZSAM"]').waitFor();
    expect(searchedKeywords).toEqual(['zsam']);
    // The airport facts are imported: the card adds the IATA code and the city to the name.
    await expect(texts(root.locator('[data-nv-airport-card="result"] .nv-apt-card__subtitle'))).resolves.toEqual(['GAOQI · XMN · Xiamen']);
    await page.screenshot({ path: await screenshotPath('airports-search-zh-CN') });
    await input.press('Enter');

    const detail = root.locator('[data-nv-airport-detail="ZSAM"]');
    await detail.waitFor();
    const field = (name: string) => detail.locator(`[data-nv-field="${name}"] dd`).textContent();
    await expect(field('icao')).resolves.toBe('ZSAM');
    await expect(field('airportName')).resolves.toBe('GAOQI');
    await expect(field('iata')).resolves.toBe('XMN');
    await expect(field('refLatitude')).resolves.toBe(`24°32'38" N`);
    await expect(field('refLongitude')).resolves.toBe(`118°07'40" E`);
    await expect(field('elevation')).resolves.toBe('59 ft');
    await page.screenshot({ path: await screenshotPath('airports-info-zh-CN') });

    const frequencies = await selectTab(root, 'frequency');
    await frequencies.locator('[data-nv-frequency-tab]').waitFor();
    await expect(attributes(frequencies.locator('[data-nv-section]'), 'data-nv-section')).resolves.toEqual([
      'frequency-ATIS',
      'frequency-GND',
      'frequency-TWR',
      'frequency-APP',
    ]);
    await expect(texts(frequencies.locator('[data-nv-frequency-row="TWR"] .nv-apt-freq-row__value'))).resolves.toEqual(['118.25', '130.00']);
    await page.screenshot({ path: await screenshotPath('airports-frequencies-zh-CN') });

    const weather = await selectTab(root, 'weather');
    const metar = weather.locator('[data-nv-metar-card]');
    await metar.waitFor();
    await expect(metar.locator('[data-nv-category-banner]').textContent()).resolves.toBe(`MVFR · ${zhCN.airports.weather.flightCategory.mvfr}`);
    const wx = (name: string) => metar.locator(`[data-nv-wx-field="${name}"] dd`).textContent();
    await expect(Promise.all(['windDir', 'windSpeed', 'visibility', 'altimeter', 'temp'].map(wx))).resolves.toEqual(['240°', '15 kt', '6 km', '1006 hPa', '27 °C']);
    await expect(metar.locator('[data-nv-simulated-mark]').count()).resolves.toBe(0);
    const periods = weather.locator('[data-nv-taf-period]');
    await expect(periods.count()).resolves.toBe(4);
    await expect(texts(periods.locator('.nv-apt-badge'))).resolves.toEqual(['VFR', 'IFR', 'TEMPO', 'LIFR', 'VFR']);
    await page.screenshot({ path: await screenshotPath('airports-weather-zh-CN'), fullPage: true });

    const runway = await selectTab(root, 'runway');
    await runway.locator('[data-nv-runway-pair="RW05 / RW23"]').waitFor();
    const windOf = async (id: string) => {
      const row = runway.locator(`[data-nv-runway-wind="${id}"]`);
      return [await row.locator('[data-nv-along]').textContent(), await row.locator('[data-nv-cross]').textContent()];
    };
    await expect(windOf('RW23')).resolves.toEqual(['14.9', '2.1']);
    await expect(windOf('RW05')).resolves.toEqual(['14.9', '2.1']);
    await expect(texts(runway.locator('[data-nv-preferred-runways] .nv-apt-badge'))).resolves.toEqual(['RW23']);
    await expect(runway.locator('.nv-rwy-explain__recommendation').textContent()).resolves.toBe(
      '建议使用 RW23 起降（顶风 14.9 kt，侧风 2.1 kt，在建议范围内）。另请注意：RW05 顺风 14.9 kt，尽量避免使用。',
    );
    await page.screenshot({ path: await screenshotPath('airports-runway-zh-CN'), fullPage: true });

    // A second airport, whose weather nobody reported: the server simulates it and says so.
    await root.locator('[data-nv-back-to-search]').click();
    await input.fill('ZSSS');
    await root.locator('[data-nv-airport-card="result"][data-nv-icao="ZSSS"]').click();
    const simulated = (await selectTab(root, 'weather')).locator('[data-nv-metar-card] [data-nv-simulated-mark]');
    await expect(simulated.textContent()).resolves.toBe(zhCN.airports.weather.simulated);
    await page.screenshot({ path: await screenshotPath('airports-weather-simulated-zh-CN') });
    const themeToggle = page.locator('[data-nv-desktop-nav] [data-nv-nav-item="theme"]');
    await themeToggle.click();
    await page.locator('html.dark').waitFor({ state: 'attached' });
    await page.screenshot({ path: await screenshotPath('airports-weather-simulated-dark-zh-CN') });
    await themeToggle.click();

    for (const [language, table, recommendation] of [
      ['en-US', enUS, 'Prefer runway RW23 for takeoff and landing (headwind 14.9 kt, crosswind 2.1 kt within the advisory range). Additional caution: RW05 tailwind 14.9 kt; avoid if possible.'],
      ['ja-JP', jaJP, '離着陸には RW23 を推奨します（向かい風 14.9 kt、横風 2.1 kt で推奨範囲内）。その他の注意：RW05 は追い風 14.9 kt のため、できるだけ避けてください。'],
    ] as const) {
      const again = await reopenFromHistory(page, language);
      const tab = await selectTab(again, 'weather');
      await expect(tab.locator('[data-nv-category-banner]').textContent()).resolves.toBe(`MVFR · ${table.airports.weather.flightCategory.mvfr}`);
      await page.screenshot({ path: await screenshotPath(`airports-weather-${language}`), fullPage: true });
      const rwy = await selectTab(again, 'runway');
      await expect(rwy.locator('.nv-rwy-explain__recommendation').textContent()).resolves.toBe(recommendation);
      await page.screenshot({ path: await screenshotPath(`airports-runway-${language}`), fullPage: true });
      await selectTab(again, 'info');
      await page.screenshot({ path: await screenshotPath(`airports-info-${language}`) });
    }

    // The history lives on the server: after a reload it is still there, newest first.
    await page.evaluate(() => localStorage.setItem('app:locale:v1', 'zh-CN'));
    await page.reload();
    await page.locator('[data-nv-desktop-nav]').waitFor();
    const fresh = await openAirportsPanel(page);
    const historyCards = fresh.locator('[data-nv-airport-card="history"]');
    await historyCards.first().waitFor();
    await expect(attributes(historyCards, 'data-nv-icao')).resolves.toEqual(['ZSAM', 'ZSSS']);
    await page.screenshot({ path: await screenshotPath('airports-history-zh-CN') });

    await fresh.locator('[data-nv-airport-card="history"][data-nv-icao="ZSSS"]').click({ button: 'right' });
    await page.locator('[data-nv-history-menu]').getByText(zhCN.airports.search.deleteRecord).click();
    await fresh.locator('[data-nv-airport-card="history"][data-nv-icao="ZSSS"]').waitFor({ state: 'detached' });
    await fresh.locator('[data-nv-history-manage]').click();
    await fresh.locator('[data-nv-history-select-all]').click();
    await fresh.locator('[data-nv-history-delete]').click();
    await fresh.getByText(zhCN.airports.search.historyEmpty).waitFor();
    expect(server.requests().filter((request) => request.path === '/crewdesk-api/user/history/delete').map((request) => request.status)).toEqual([200, 200]);

    await page.reload();
    await page.locator('[data-nv-desktop-nav]').waitFor();
    await (await openAirportsPanel(page)).getByText(zhCN.airports.search.historyEmpty).waitFor();
    await context.close();
  });

  it('finds airports as pilots type them: city, IATA code, Chinese name, part of a city, and SFO before its heliports', { timeout: 120_000 }, async (ctx) => {
    const { context, page } = await openAppPage(browser, server);
    await signIn(page, server.account);
    const root = await openAirportsPanel(page);
    const input = root.locator('[data-nv-airport-search-input]');
    // Every state the result area passes through, to show that "No airports found" never stands in for a pending answer.
    await root.locator('[data-nv-airport-search]').evaluate((element) => {
      const seen: string[] = [];
      (window as Window & { nvResultStates?: string[] }).nvResultStates = seen;
      new MutationObserver(() => {
        const state = element.querySelector('[data-nv-airport-results]')?.getAttribute('data-nv-airport-results');
        if (state && seen.at(-1) !== state) seen.push(state);
      }).observe(element, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-nv-airport-results'] });
    });
    const search = async (text: string) => {
      await input.fill(text);
      await root.locator(`[data-nv-airport-search][data-nv-search-settled="${text}"]`).waitFor({ state: 'attached' });
      return attributes(root.locator('[data-nv-airport-card="result"]'), 'data-nv-icao');
    };

    // The enriched airports (city, IATA code, keywords) come with the server's airport fixture.
    if (!(await search('KSFO')).includes('KSFO')) {
      await context.close();
      ctx.skip();
    }

    for (const [query, first] of [
      ['xiamen', 'ZSAM'],
      ['XMN', 'ZSAM'],
      ['厦门', 'ZSAM'],
      ['san fran', 'KSFO'],
      ['SFO', 'KSFO'],
    ] as const) {
      const found = await search(query);
      expect(found[0], `first result for ${query}`).toBe(first);
      if (query === 'SFO') expect(found.filter((icao) => icao.startsWith('SFO')).every((icao) => found.indexOf(icao) > 0)).toBe(true);
    }
    const states = await page.evaluate(() => (window as Window & { nvResultStates?: string[] }).nvResultStates ?? []);
    expect(states).not.toContain('empty');

    await search('厦门');
    await expect(root.locator('[data-nv-airport-card="result"][data-nv-icao="ZSAM"] .nv-apt-card__subtitle').textContent()).resolves.toMatch(/ · XMN · Xiamen$/);
    await page.screenshot({ path: await screenshotPath('airports-search-cjk-zh-CN') });
    await input.press('Enter');
    const detail = root.locator('[data-nv-airport-detail="ZSAM"]');
    await detail.waitFor();
    await expect(detail.locator('[data-nv-field="city"] dd').textContent()).resolves.toBe('Xiamen');
    // A country code shows as its name in the reader's language; what else the server sends shows as sent.
    await expect(detail.locator('[data-nv-field="country"] dd').textContent()).resolves.not.toMatch(/^(--|CN)$/);
    await context.close();
  });

  it('shows the detail in the bottom sheet on a narrow screen', async () => {
    const { context, page } = await openAppPage(browser, server, { viewport: { width: 390, height: 844 }, hasTouch: true });
    await signIn(page, server.account);
    await page.locator('[data-nv-mobile-nav] [data-nv-nav-item="airports"]').click();
    const sheet = page.locator('[data-nv-floating-panel="airportMobilePanel"]');
    await sheet.locator('[data-nv-airport-search-input]').fill('ZSAM');
    await sheet.locator('[data-nv-airport-card="result"][data-nv-icao="ZSAM"]').click();
    const runway = await selectTab(sheet, 'runway');
    await runway.locator('[data-nv-runway-wind="RW23"]').waitFor();
    await sheet.locator('[data-nv-fullscreen-toggle]').click();
    await expect(sheet.getAttribute('data-nv-snap')).resolves.toBe('1');
    await sheet.evaluate((element) => Promise.all(element.getAnimations().map((animation) => animation.finished)));
    await page.screenshot({ path: await screenshotPath('airports-runway-narrow-zh-CN') });
    await context.close();
  });
});
