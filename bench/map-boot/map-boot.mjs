#!/usr/bin/env node
// The enroute map's boot in headless Chromium against a real server on loopback, median of 5.
//   boot:    page start with a signed-in session -> markMapBootFinished (the style is applied)
//   sign-in: pressing Enter in the sign-in form  -> the style applied
// The server holds the fixture navigation data and the Natural Earth base map.
//
//   node bench/map-boot/map-boot.mjs [crewdesk-server] [runs]
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchChromium, newLoopbackContext, repoRoot, routeServicesTo, startServerProcess } from '../../tests/e2e/support/harness.mjs';

const serverBinary = path.resolve(repoRoot, process.argv[2] ?? path.join(process.env.CREWDESK_BIN_DIR ?? 'build/bin', 'crewdesk-server'));
const runs = Number(process.argv[3] ?? 5);
const webDir = path.resolve(repoRoot, process.env.CREWDESK_WEB_DIR ?? 'build/web');
const TARGET_MS = 2000;
const FIXTURES = ['apt.dat', 'nav.dat', 'fix.dat', 'awy.dat'].map((file) => path.join(repoRoot, 'tests', 'fixtures', 'xplane', file));
const account = { username: 'bench-pilot', password: 'bench pass phrase' };

/** The time of a performance mark of the page, waiting for it to exist. */
async function markTime(page, name) {
  const handle = await page.waitForFunction((mark) => performance.getEntriesByName(mark)[0]?.startTime ?? null, name, { timeout: 30_000 });
  return handle.jsonValue();
}

async function measure(browser, server) {
  const context = await newLoopbackContext(browser, { locale: 'en-US' });
  await routeServicesTo(context, server.url);
  await context.addInitScript(() => localStorage.setItem('app:init:playback', '1.7.2'));
  const page = await context.newPage();
  await page.goto(`${server.url}/`);
  await page.locator('input[name="username"]').fill(account.username);
  await page.locator('input[name="password"]').fill(account.password);
  const pressed = await page.evaluate(() => performance.now());
  await page.locator('input[name="password"]').press('Enter');
  const signIn = (await markTime(page, 'nv-map-style-loaded')) - pressed;
  await page.reload();
  const boot = await markTime(page, 'nv-map-boot-finished');
  const styleApplied = await page.evaluate(() => performance.getEntriesByName('nv-map-style-loaded').length === 1);
  await context.close();
  if (!styleApplied) throw new Error('the map boot finished without a style (the style failed to load)');
  return { boot, signIn };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

if (!existsSync(serverBinary)) throw new Error(`no server binary at ${serverBinary}: run "make build" first`);
if (!existsSync(path.join(webDir, 'index.html'))) throw new Error(`no interface build in ${webDir}: run "make build" first`);
const work = await mkdtemp(path.join(tmpdir(), 'nv-bench-map-boot-'));
const server = await startServerProcess({ binary: serverBinary, work, webDir, account, imports: { xplane: FIXTURES }, basemap: true });
let browser;
try {
  browser = await launchChromium();
  await measure(browser, server); // warms the server's tile cache and the disk cache; not counted
  const results = [];
  for (let index = 0; index < runs; index += 1) results.push(await measure(browser, server));
  const boot = median(results.map((result) => result.boot));
  const signIn = median(results.map((result) => result.signIn));
  console.log(`map boot, page start with a session -> markMapBootFinished: median ${boot.toFixed(0)} ms of ${runs} (${results.map((r) => r.boot.toFixed(0)).join(', ')}); target < ${TARGET_MS} ms: ${boot < TARGET_MS ? 'met' : 'MISSED'}`);
  console.log(`sign-in (Enter) -> map style applied: median ${signIn.toFixed(0)} ms of ${runs} (${results.map((r) => r.signIn.toFixed(0)).join(', ')})`);
  process.exitCode = boot < TARGET_MS ? 0 : 1;
} finally {
  await browser?.close();
  await server.stop();
  await rm(work, { recursive: true, force: true });
}
