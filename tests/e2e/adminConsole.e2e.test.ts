import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, BrowserContext, Page, Route } from 'playwright-core';
import enUS from '../../src/i18n/locales/admin/en-US';
import jaJP from '../../src/i18n/locales/admin/ja-JP';
import zhCN from '../../src/i18n/locales/admin/zh-CN';
import { openAppPage, SESSION_KEYS, signIn } from './support/appPage';
import { launchChromium, newLoopbackContext } from './support/browser';
import { startCrewDeskServer, type CrewDeskServer } from './support/crewdeskServer';
import { screenshotPath, webDir } from './support/paths';
import { startStaticServer, type StaticServer } from './support/staticServer';

const texts = zhCN.admin;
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

const base64url = (value: unknown) => Buffer.from(JSON.stringify(value)).toString('base64url');
/** A signed-in session as the main interface stores it, valid for an hour. */
function storedSession(): Record<string, string> {
  const exp = Math.floor(Date.now() / 1000) + 3600;
  return {
    [SESSION_KEYS.accessToken]: `${base64url({ alg: 'HS256' })}.${base64url({ sub: '7', exp })}.sig`,
    [SESSION_KEYS.refreshToken]: 'refresh-e2e',
    [SESSION_KEYS.expiresAt]: String(exp * 1000),
  };
}

const envelope = (data: unknown) => ({ code: 0, message: 'ok', data });
const TASK_ID = '5f3c9a12-7d41-4e8b-9c55-0a1b2c3d4e5f';

/** The back-end's cache administration as a small state machine: ZSAM fills in two polls. */
function createCacheBackend() {
  const asked: string[] = [];
  let polls = 0;
  let filled = false;
  const airports = () => [
    { icao: 'ZSAM', total_charts: 8, cached_charts: filled ? 8 : 3, data_size: filled ? 5_452_595 : 2_044_723, metadata_exists: true },
    { icao: 'ZBAA', total_charts: 0, cached_charts: 0, data_size: 0, metadata_exists: false },
    { icao: 'ZSPD', total_charts: 12, cached_charts: 7, data_size: 9_961_472, metadata_exists: true },
  ];
  const task = (status: string, progress: number) => ({
    task_id: TASK_ID,
    icao: 'ZSAM',
    status,
    progress,
    total: 8,
    created_at: '2026-12-21T20:00:00Z',
    updated_at: `2026-12-21T20:00:0${progress}Z`,
    error: null,
  });
  const charts = [
    { chart_id: 'ZSAM-APT-01', name: 'AIRPORT DIAGRAM', category: 'APT', airac_cycle: '2513', revision_date: '2026-11-27', has_png: true, png_size: 187_392 },
    { chart_id: 'ZSAM-SID-05', name: 'RWY 05 SID XULIN 1D', category: 'SID', airac_cycle: '2513', revision_date: '2026-11-27', has_png: false, png_size: 0 },
  ];
  const tokens = [
    { pk_id: 1, access_token: 'eyJhbGciOiJSUzI1NiJ9.eyJleHAiOjE3OTgxMjM0NTZ9.aBcDeF', refresh_token: 'r1', created_time: '2026-12-01T08:30:00Z', expire_time: '2099-01-01T00:00:00Z', is_effective: true, note: '主令牌' },
    { pk_id: 2, access_token: 'legacy-token', refresh_token: 'r2', created_time: '2026-10-01T08:30:00Z', expire_time: '2026-11-01T00:00:00Z', is_effective: false, note: '' },
  ];
  async function answer(route: Route): Promise<void> {
    const url = new URL(route.request().url());
    const path = url.pathname.replace(/^\/crewdesk-api/, '');
    asked.push(`${route.request().method()} ${path}`);
    let data: unknown;
    if (path === '/charts/jeppesen/cache/airports') data = { airports: airports() };
    else if (path === '/charts/jeppesen/cache/airports/ZSAM') data = { summary: { total_charts: 8, cached_charts: filled ? 8 : 3, total_size: filled ? 5_452_595 : 2_044_723 }, charts };
    else if (path === '/charts/jeppesen/cache/airports/ZBAA') data = { summary: { total_charts: 0, cached_charts: 0, total_size: 0 }, charts: [] };
    else if (path === '/charts/jeppesen/cache/fetch/ZSAM') data = { task_id: TASK_ID, icao: 'ZSAM', status: 'pending' };
    else if (path === `/charts/jeppesen/cache/task/${TASK_ID}`) {
      polls += 1;
      filled = polls >= 2;
      data = filled ? task('completed', 8) : task('running', 3);
    } else if (path === '/charts/jeppesen/cache/auth/tokens') data = { tokens };
    else {
      await route.fulfill({ status: 404, contentType: 'application/json', body: JSON.stringify({ code: 404, message: 'not found', data: null }) });
      return;
    }
    await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(envelope(data)) });
  }
  return { asked, answer };
}

/** Waits for the page's transitions (switches, carets) to end, so that a screenshot shows where they rest; spinners never end. */
const settled = (page: Page) =>
  page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getTiming().iterations !== Infinity)
        .map((animation) => animation.finished.catch(() => undefined)),
    ).then(() => undefined),
  );

async function shoot(page: Page, name: string, fullPage = false): Promise<void> {
  await settled(page);
  await page.screenshot({ path: await screenshotPath(name), fullPage });
}

async function openConsole(stored: Record<string, string>, route?: (route: Route) => Promise<void>): Promise<{ context: BrowserContext; page: Page }> {
  const context = await newLoopbackContext(browser, { viewport: { width: 1280, height: 860 } });
  await context.addInitScript((entries: Record<string, string>) => {
    if (sessionStorage.getItem('nv-e2e-seeded')) return;
    sessionStorage.setItem('nv-e2e-seeded', '1');
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, stored);
  if (route) await context.route('**/crewdesk-api/charts/jeppesen/cache/**', route);
  const page = await context.newPage();
  await page.goto(`${server.url}/jeppesen-admin.html`);
  return { context, page };
}

describe('the chart cache console', () => {
  it('without a session shows only the sign-in hint, which leads to the main page', async () => {
    const { context, page } = await openConsole({});
    const gate = page.locator('[data-adm-gate]');
    await gate.waitFor();
    await expect(page.title()).resolves.toBe('Jeppesen Admin');
    await expect(gate.innerText()).resolves.toBe(`${texts.title}\n\n${texts.gate.hint}\n\n${texts.gate.goToSignIn}`);
    await shoot(page, 'admin-console-signin-light');
    await gate.getByRole('button', { name: texts.gate.goToSignIn }).click();
    await page.waitForURL(`${server.url}/`);
    await context.close();
  });

  it('speaks the language the main interface stored', async () => {
    const { context, page } = await openConsole({ 'app:locale:v1': 'en-US' });
    await expect(page.locator('[data-adm-gate] p').innerText()).resolves.toBe(enUS.admin.gate.hint);
    await expect(page.locator('html').getAttribute('lang')).resolves.toBe('en');
    await context.close();

    const signedIn = await openConsole({ ...storedSession(), 'app:locale:v1': 'ja-JP' }, createCacheBackend().answer);
    await signedIn.page.locator('[data-adm-airport="ZSAM"]').click();
    await signedIn.page.locator('[data-adm-detail="ZSAM"] table').waitFor();
    await expect(signedIn.page.locator('h1').innerText()).resolves.toBe(jaJP.admin.cache.title);
    await shoot(signedIn.page, 'admin-console-cache-light-ja-JP');
    await signedIn.page.locator('[data-adm-import]').click();
    await signedIn.page.locator('[data-adm-import-mode="batch"]').click();
    await shoot(signedIn.page, 'admin-console-import-light-ja-JP');
    await signedIn.context.close();
  });

  it('lists the cache, starts a single fetch and follows it to completion', { timeout: 90_000 }, async () => {
    const backend = createCacheBackend();
    const { context, page } = await openConsole(storedSession(), backend.answer);
    const zsam = page.locator('[data-adm-airport="ZSAM"]');
    await zsam.waitFor();
    await expect(page.locator('[data-adm-airport]').count()).resolves.toBe(3);
    await expect(zsam.locator('td').allInnerTexts()).resolves.toEqual(['ZSAM', '8', '3', '1.95 MB', texts.cache.yes]);

    await page.locator('[data-adm-import]').click();
    await page.locator('[data-adm-import-single]').fill('zsam');
    await page.locator('[data-adm-import-start]').click();
    const task = page.locator(`[data-adm-task="${TASK_ID}"]`);
    await task.waitFor();
    await expect(task.locator('code').innerText()).resolves.toBe('5f3c9a12…');
    await task.locator('[data-adm-task-status="completed"]').waitFor({ timeout: 30_000 });
    await expect(task.locator('[data-adm-task-progress]').innerText()).resolves.toBe('8 / 8 (100%)');
    // The list is loaded again once the task has ended.
    await zsam.locator('[data-adm-complete="true"]').waitFor();
    expect(backend.asked.filter((line) => line === 'GET /charts/jeppesen/cache/airports')).toHaveLength(2);
    expect(backend.asked).toContain('POST /charts/jeppesen/cache/fetch/ZSAM');

    await zsam.click();
    await page.locator('[data-adm-detail="ZSAM"] table').waitFor();
    await expect(page.locator('[data-adm-detail="ZSAM"] [data-adm-cache-rate]').innerText()).resolves.toBe('100%');
    await shoot(page, 'admin-console-cache-light', true);

    await page.locator('[data-adm-import]').click();
    await page.locator('[data-adm-import-mode="batch"]').click();
    await page.locator('[data-adm-import-entry]').pressSequentially('zbaa rjtt zs4m');
    await page.locator('[data-adm-import-entry]').press('Enter');
    const chips = page.locator('[data-adm-chip]').evaluateAll((elements) => elements.map((element) => element.getAttribute('data-adm-chip')));
    await expect(chips).resolves.toEqual(['ZBAA', 'RJTT']);
    await expect(page.locator('[role="dialog"] [role="alert"]').innerText()).resolves.toBe(texts.import.invalid.replace('{{code}}', 'ZS4M'));
    await shoot(page, 'admin-console-import-light');
    await context.close();
  });

  it('switches to the dark theme and lists the provider tokens', async () => {
    const backend = createCacheBackend();
    const { context, page } = await openConsole(storedSession(), backend.answer);
    await page.locator('[data-adm-nav="settings"]').click();
    await page.getByText(texts.settings.darkMode).click();
    await expect(page.locator('html').getAttribute('data-theme')).resolves.toBe('dark');
    await shoot(page, 'admin-console-settings-dark');

    await page.locator('[data-adm-nav="cache"]').click();
    await page.locator('[data-adm-airport="ZBAA"]').click();
    await expect(page.locator('[data-adm-detail="ZBAA"]').innerText()).resolves.toContain(texts.cache.detail.noData);
    await expect(page.locator('[data-adm-detail="ZBAA"] [data-adm-cache-rate]').innerText()).resolves.toBe('—');
    await shoot(page, 'admin-console-cache-dark');

    await page.locator('[data-adm-nav="tokens"]').click();
    await page.locator('[data-adm-token="2"]').waitFor();
    await expect(page.locator('[data-adm-token="1"] code').innerText()).resolves.toBe('eyJhbGciOiJS…aBcDeF');
    await expect(page.locator('[data-adm-token="2"] [data-adm-expired="true"]').count()).resolves.toBe(1);
    await shoot(page, 'admin-console-tokens-dark');
    await page.locator('[data-adm-token-add]').click();
    await page.locator('[data-adm-token-field="accessToken"]').fill(`${base64url({ alg: 'HS256' })}.${base64url({ exp: 1804136767 })}.sig`);
    await expect(page.locator('[data-adm-token-field="expireTime"]').inputValue()).resolves.toBe('2027-03-04T05:06:07Z');
    await shoot(page, 'admin-console-token-dialog-dark');
    await context.close();
  });

  it('says why the lists stay empty for a signed-in user who is not an operator', async () => {
    const refusal = '此操作需要运维人员权限';
    const { context, page } = await openConsole(storedSession(), (route) =>
      route.fulfill({ status: 403, contentType: 'application/json', body: JSON.stringify({ code: 403, message: refusal, data: null }) }),
    );
    await expect(page.locator('[data-adm-error]').innerText()).resolves.toBe(refusal);
    await expect(page.locator('[data-adm-airport]').count()).resolves.toBe(0);
    await shoot(page, 'admin-console-forbidden-light');
    await context.close();
  });
});

describe('the chart cache console on the real server', () => {
  let real: CrewDeskServer;
  beforeAll(async () => {
    real = await startCrewDeskServer();
  });
  afterAll(async () => {
    await real?.close();
  });

  it('opens with the session signed in on the main page and asks for the cache with it', { timeout: 120_000 }, async () => {
    const { context, page } = await openAppPage(browser, real);
    await signIn(page, real.account);
    const asked = page.waitForRequest((request) => new URL(request.url()).pathname.endsWith('/charts/jeppesen/cache/airports'));
    await page.goto(`${real.url}/jeppesen-admin.html`);
    await page.locator('[data-adm-shell]').waitFor();
    expect((await asked).headers().authorization).toMatch(/^Bearer \S+$/);
    // Whatever the server answers (the list, or why there is none), the page says it.
    await page.locator('[data-adm-airport], [data-adm-error], .adm-empty').first().waitFor();
    await shoot(page, 'admin-console-real-server-light');
    await context.close();
  });
});
