import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import zhCN from '../../src/i18n/locales/zh-CN';
import { openAppPage, readStoredSession, signIn, waitForCondition, waitForSignInForm } from './support/appPage';
import { launchChromium } from './support/browser';
import { startCrewDeskServer, type CrewDeskServer } from './support/crewdeskServer';
import { screenshotPath } from './support/paths';

let browser: Browser;
let server: CrewDeskServer;

beforeAll(async () => {
  [server, browser] = await Promise.all([startCrewDeskServer(), launchChromium()]);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

const requestsTo = (target: CrewDeskServer, path: string) => target.requests().filter((request) => request.path === `/crewdesk-api${path}`);

/** Waits until the element's animations (a sheet rising) have finished. */
async function settled(page: Page, selector: string): Promise<void> {
  await page.locator(selector).evaluate((element) => Promise.all(element.getAnimations().map((animation) => animation.finished)));
}

/** Which side panels are open, by panel id. */
function openSidePanels(page: Page): Promise<string[]> {
  return page.$$eval('[data-nv-side-panel][data-open="true"]', (panels) => panels.map((panel) => panel.getAttribute('data-nv-side-panel') ?? ''));
}

describe('sign-in on a wide screen', () => {
  it('refuses a wrong password without a refresh, signs in, opens one panel at a time and signs out', async () => {
    const { context, page } = await openAppPage(browser, server);
    await waitForSignInForm(page);
    await page.screenshot({ path: await screenshotPath('sign-in-wide') });

    await page.locator('input[name="username"]').fill(server.account.username);
    await page.locator('input[name="password"]').fill('not the password');
    await page.locator('input[name="password"]').press('Enter');
    await expect(page.locator('[data-nv-login-error]').textContent()).resolves.toBe(zhCN.login.incorrectCredentials);
    expect(requestsTo(server, '/auth/login/pre-auth').map((request) => request.status)).toEqual([401]);
    expect(requestsTo(server, '/auth/refresh')).toEqual([]);
    await page.screenshot({ path: await screenshotPath('sign-in-wrong-password') });

    await signIn(page, server.account);
    await page.locator('[data-nv-desktop-nav]').waitFor();
    const stored = await readStoredSession(page);
    expect(stored.accessToken).toMatch(/^[\w-]+\.[\w-]+\.[\w-]+$/);
    expect(stored.refreshToken).toBeTruthy();
    await page.screenshot({ path: await screenshotPath('shell-wide') });

    const nav = (id: string) => page.locator(`[data-nv-desktop-nav] [data-nv-nav-item="${id}"]`);
    for (const [navId, panelId] of [
      ['airports', 'airports'],
      ['search', 'search'],
      ['dispatch', 'dispatch'],
      ['airport-ops', 'airport-ops'],
      ['traffic', 'traffic'],
      ['profile', 'personal'],
    ] as const) {
      await nav(navId).click();
      await expect(openSidePanels(page)).resolves.toEqual([panelId]);
      await expect(nav(navId).getAttribute('data-active')).resolves.toBe('true');
    }
    await settled(page, '[data-nv-side-panel="personal"]');
    await page.screenshot({ path: await screenshotPath('panel-personal-wide') });
    await nav('dispatch').click();
    await nav('dispatch').click();
    await expect(openSidePanels(page)).resolves.toEqual([]);
    await nav('airports').click();
    await settled(page, '[data-nv-side-panel="airports"]');
    await page.screenshot({ path: await screenshotPath('panel-airports-wide') });

    await nav('profile').click();
    await page.locator('[data-nv-sign-out]').click();
    await waitForSignInForm(page);
    await expect(readStoredSession(page)).resolves.toEqual({ accessToken: null, refreshToken: null, expiresAt: null });
    await waitForCondition('the server-side sign-out', () => requestsTo(server, '/auth/logout').some((request) => request.status === 200));
    await context.close();
  });
});

describe('sign-in on a narrow screen', () => {
  it('opens panels as bottom sheets and closes them by backdrop, drag and the dock', async () => {
    const { context, page } = await openAppPage(browser, server, { viewport: { width: 390, height: 844 }, hasTouch: true });
    await waitForSignInForm(page);
    await page.screenshot({ path: await screenshotPath('sign-in-narrow') });
    await signIn(page, server.account);
    const dock = page.locator('[data-nv-mobile-nav]');
    await dock.waitFor();
    await page.screenshot({ path: await screenshotPath('shell-narrow') });

    const sheet = (id: string) => page.locator(`[data-nv-floating-panel="${id}"]`);
    const settledSheet = (id: string) => settled(page, `[data-nv-floating-panel="${id}"]`);
    await dock.locator('[data-nv-nav-item="airports"]').click();
    await sheet('airportMobilePanel').waitFor();
    await expect(dock.getAttribute('data-hidden')).resolves.toBe('true');
    await expect(page.locator('html').getAttribute('data-nv-mobile-nav-collapsed')).resolves.toBe('true');
    await settledSheet('airportMobilePanel');
    await page.screenshot({ path: await screenshotPath('sheet-airports-narrow') });
    // Above the sheet; the click must land on the sheet's own backdrop.
    await page.locator('[data-nv-floating-panel-layer="airportMobilePanel"] [data-nv-sheet-backdrop]').click({ position: { x: 195, y: 40 } });
    await sheet('airportMobilePanel').waitFor({ state: 'detached' });
    await expect(dock.getAttribute('data-hidden')).resolves.toBe('false');

    await dock.locator('[data-nv-nav-item="dispatch"]').click();
    await settledSheet('dispatchMobilePanel');
    const handle = sheet('dispatchMobilePanel').locator('[data-nv-sheet-handle]');
    const box = await handle.boundingBox();
    if (!box) throw new Error('the sheet has no handle');
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    for (let step = 1; step <= 10; step += 1) await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 + step * 60);
    await page.mouse.up();
    await sheet('dispatchMobilePanel').waitFor({ state: 'detached' });

    await dock.locator('[data-nv-nav-item="traffic"]').click();
    await sheet('ownshipMobilePanel').locator('[data-nv-fullscreen-toggle]').click();
    await expect(sheet('ownshipMobilePanel').getAttribute('data-nv-snap')).resolves.toBe('1');
    await page.locator('[data-nv-nav-close]').waitFor();
    await settledSheet('ownshipMobilePanel');
    await page.screenshot({ path: await screenshotPath('sheet-fullscreen-narrow') });
    await page.locator('[data-nv-nav-close]').click();
    await sheet('ownshipMobilePanel').waitFor({ state: 'detached' });

    await dock.locator('[data-nv-nav-item="search"]').click();
    await sheet('searchMobilePanel').waitFor();
    await context.close();
  });
});

describe('session refresh', () => {
  it('renews 5-second tokens unnoticed, and with the refresh token revoked the next request logs out once and shows the gate', { timeout: 120_000 }, async () => {
    const shortLived = await startCrewDeskServer({ accessTokenTtlSeconds: 5 });
    try {
      const { context, page, consoleLines } = await openAppPage(browser, shortLived);
      await signIn(page, shortLived.account);
      const first = await readStoredSession(page);

      await waitForCondition('a silent refresh', async () => (await readStoredSession(page)).accessToken !== first.accessToken, 40_000);
      expect(requestsTo(shortLived, '/auth/refresh').map((request) => request.status)).toEqual([200]);
      await expect(page.locator('[data-nv-app-shell]').count()).resolves.toBe(1);
      await expect(page.locator('[data-nv-login-shell]').count()).resolves.toBe(0);

      const renewed = await readStoredSession(page);
      if (!renewed.refreshToken) throw new Error('no refresh token stored');
      await shortLived.revokeSession(renewed.refreshToken);
      // The next request, well before the planned refresh is due (ten seconds after the last one),
      // is what finds the session over: opening the airports panel loads the user's history.
      await page.locator('[data-nv-desktop-nav] [data-nv-nav-item="airports"]').click();
      await waitForSignInForm(page);
      await waitForCondition('the refused history request', () => requestsTo(shortLived, '/user/history').length > 0);
      expect(requestsTo(shortLived, '/user/history').map((request) => request.status)).toEqual([401]);
      expect(consoleLines.filter((line) => line.includes('[sessionLogout] session ended'))).toHaveLength(1);
      expect(requestsTo(shortLived, '/auth/refresh').map((request) => request.status)).toEqual([200, 401]);
      const answered = shortLived.requests();
      const refusedHistory = answered.findIndex((request) => request.path === '/crewdesk-api/user/history');
      const refusedRefresh = answered.findIndex((request) => request.path === '/crewdesk-api/auth/refresh' && request.status === 401);
      expect(refusedHistory).toBeLessThan(refusedRefresh);
      await expect(readStoredSession(page)).resolves.toEqual({ accessToken: null, refreshToken: null, expiresAt: null });
      await context.close();
    } finally {
      await shortLived.close();
    }
  });
});
