import type { Browser, BrowserContext, BrowserContextOptions, Page } from 'playwright-core';
import { newLoopbackContext } from './browser';
import { routeServicesTo, type CrewDeskServer } from './crewdeskServer';

/** The session keys the interface keeps in local storage. */
export const SESSION_KEYS = {
  accessToken: 'navora.auth.accessToken',
  refreshToken: 'navora.auth.refreshToken',
  expiresAt: 'navora.auth.expiresAt',
} as const;

/** A page of the interface served by `server`, the version animation already seen, console lines recorded. */
export async function openAppPage(
  browser: Browser,
  server: CrewDeskServer,
  options: BrowserContextOptions = {},
): Promise<{ context: BrowserContext; page: Page; consoleLines: string[] }> {
  const context = await newLoopbackContext(browser, options);
  await routeServicesTo(context, server);
  await context.addInitScript(() => {
    if (sessionStorage.getItem('nv-e2e-seeded')) return;
    sessionStorage.setItem('nv-e2e-seeded', '1');
    localStorage.setItem('app:init:playback', '1.7.2');
  });
  const page = await context.newPage();
  const consoleLines: string[] = [];
  page.on('console', (message) => consoleLines.push(message.text()));
  await page.goto(`${server.url}/`);
  return { context, page, consoleLines };
}

/** Waits for the sign-in form, after the splash has gone. */
export async function waitForSignInForm(page: Page): Promise<void> {
  await page.locator('[data-nv-login-shell] form').waitFor({ state: 'visible' });
  await page.locator('#boot-splash').waitFor({ state: 'detached' });
}

/** Signs in through the form with the account's credentials, pressing Enter in the password field. */
export async function signIn(page: Page, account: { username: string; password: string }): Promise<void> {
  await waitForSignInForm(page);
  await page.locator('input[name="username"]').fill(account.username);
  await page.locator('input[name="password"]').fill(account.password);
  await page.locator('input[name="password"]').press('Enter');
  await page.locator('[data-nv-app-shell]').waitFor({ state: 'attached' });
  await page.locator('[data-nv-login-shell]').waitFor({ state: 'detached' });
}

/** The stored session, as the interface keeps it. */
export function readStoredSession(page: Page): Promise<Record<keyof typeof SESSION_KEYS, string | null>> {
  return page.evaluate(
    (keys) => ({
      accessToken: localStorage.getItem(keys.accessToken),
      refreshToken: localStorage.getItem(keys.refreshToken),
      expiresAt: localStorage.getItem(keys.expiresAt),
    }),
    SESSION_KEYS,
  );
}

/** Polls `condition` until it holds; fails with `what` after `timeoutMs`. */
export async function waitForCondition(what: string, condition: () => boolean | Promise<boolean>, timeoutMs = 30_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
