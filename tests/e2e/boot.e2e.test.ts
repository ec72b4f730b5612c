import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launchChromium, newLoopbackContext } from './support/browser';
import { screenshotPath, webDir } from './support/paths';
import { installSplashProbe, readSplashProbe } from './support/splashProbe';
import { startStaticServer, type StaticServer } from './support/staticServer';

const SPLASH_RANKS: Record<string, number> = {
  'Loading application...': 0,
  'Initializing workspace...': 1,
  'Loading map...': 2,
  Ready: 3,
  'Installing software update...': 4,
  Rebooting: 5,
};

let browser: Browser;
let server: StaticServer;

beforeAll(async () => {
  server = await startStaticServer(webDir());
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

/** A fresh page whose storage starts with `stored` and whose splash is recorded from the first byte. */
async function openPage(stored: Record<string, string> = {}): Promise<{ context: BrowserContext; page: Page }> {
  const context = await newLoopbackContext(browser);
  await context.addInitScript((entries: Record<string, string>) => {
    // Seed once per tab, so that a reload sees what the application itself stored.
    if (sessionStorage.getItem('nv-e2e-seeded')) return;
    sessionStorage.setItem('nv-e2e-seeded', '1');
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, stored);
  await installSplashProbe(context);
  const page = await context.newPage();
  return { context, page };
}

async function waitForSignInGate(page: Page): Promise<void> {
  await page.locator('[data-nv-login-shell]').waitFor({ state: 'visible' });
  await page.locator('#boot-splash').waitFor({ state: 'detached' });
}

function expectNeverBackwards(texts: readonly string[]): void {
  const ranks = texts.map((text) => SPLASH_RANKS[text]).filter((rank) => rank !== undefined);
  expect(ranks).toEqual([...ranks].sort((a, b) => a - b));
}

describe('boot', () => {
  it('shows the static splash before any script runs', async () => {
    const { context, page } = await openPage();
    await context.route('**/assets/*.js', (route) => route.abort());
    await page.goto(`${server.url}/`, { waitUntil: 'load' });
    await expect(page.locator('#boot-splash-status').textContent()).resolves.toBe('Loading application...');
    await expect(page.locator('#boot-splash-brand').textContent()).resolves.toBe('Altivo CrewDesk');
    const picture = await page.locator('#boot-splash-bg').evaluate((element) => getComputedStyle(element).backgroundImage);
    expect(picture).toMatch(/\/boot-splash\/[1-5]\.png/);
    await page.screenshot({ path: await screenshotPath('boot-splash') });
    await context.close();
  });

  it('moves the splash statuses forward and ends on the sign-in gate', async () => {
    const { context, page } = await openPage({ 'app:init:playback': '1.7.2' });
    await page.goto(`${server.url}/`);
    await waitForSignInGate(page);
    const { texts, fadedOnRemoval } = await readSplashProbe(page);
    expect(texts[0]).toBe('Loading application...');
    expect(texts).toEqual(expect.arrayContaining(['Initializing workspace...', 'Ready']));
    expect(texts).not.toContain('Installing software update...');
    expectNeverBackwards(texts);
    expect(fadedOnRemoval).toBe(true);
    await expect(page.locator('.nv-compat').count()).resolves.toBe(0);
    await expect(page.locator('html').getAttribute('lang')).resolves.toBe('zh-CN');
    await page.screenshot({ path: await screenshotPath('sign-in-gate') });
    await context.close();
  });

  it('runs the version animation once after an update, then stores the new version', async () => {
    const { context, page } = await openPage({ 'app:init:playback': '1.7.0' });
    await page.goto(`${server.url}/`);
    await page.locator('[data-nv-playback="running"]').waitFor();
    await page.waitForFunction(() => document.querySelectorAll('[data-nv-playback-line]').length === 16);
    await page.screenshot({ path: await screenshotPath('version-animation') });
    await waitForSignInGate(page);
    const { texts, fadedOnRemoval } = await readSplashProbe(page);
    expect(texts.slice(-3)).toEqual(['Ready', 'Installing software update...', 'Rebooting']);
    expectNeverBackwards(texts);
    expect(fadedOnRemoval).toBe(false);
    await expect(page.evaluate(() => localStorage.getItem('app:init:playback'))).resolves.toBe('1.7.2');

    await page.reload();
    await waitForSignInGate(page);
    await expect(page.locator('[data-nv-playback]').count()).resolves.toBe(0);
    await context.close();
  });

  it('serves an unknown deep path with the application', async () => {
    const { context, page } = await openPage({ 'app:init:playback': '1.7.2' });
    const response = await page.goto(`${server.url}/airports/ZSAM`);
    expect(response?.status()).toBe(200);
    await waitForSignInGate(page);
    expect(new URL(page.url()).pathname).toBe('/airports/ZSAM');
    await context.close();
  });

  it('covers the gate with the compatibility page when WebAssembly is missing', async () => {
    const { context, page } = await openPage({ 'app:init:playback': '1.7.2', 'app:locale:v1': 'en-US' });
    await context.addInitScript(() => {
      Reflect.deleteProperty(globalThis, 'WebAssembly');
    });
    await page.goto(`${server.url}/`);
    const row = page.locator('[data-nv-check="modules"]');
    await row.waitFor({ state: 'visible' });
    await expect(row.textContent()).resolves.toContain('cannot run WebAssembly');
    await expect(page.locator('html').getAttribute('lang')).resolves.toBe('en');
    await page.screenshot({ path: await screenshotPath('compatibility-page') });
    await context.close();
  });
});
