#!/usr/bin/env node
// The enroute map's boot in headless Chromium against a real server on loopback, median of 5.
//   boot:    page start with a signed-in session -> markMapBootFinished (the style is applied)
//   sign-in: pressing Enter in the sign-in form  -> the style applied
// The server holds the fixture navigation data and the Natural Earth base map.
//
//   node bench/map-boot/map-boot.mjs [crewdesk-server] [runs]
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const repoRoot = fileURLToPath(new URL('../..', import.meta.url));
const serverBinary = path.resolve(repoRoot, process.argv[2] ?? path.join(process.env.CREWDESK_BIN_DIR ?? 'build/bin', 'crewdesk-server'));
const runs = Number(process.argv[3] ?? 5);
const webDir = path.resolve(repoRoot, process.env.CREWDESK_WEB_DIR ?? 'build/web');
const TARGET_MS = 2000;
const FLAGS = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const FIXTURES = ['apt.dat', 'nav.dat', 'fix.dat', 'awy.dat'].map((file) => path.join(repoRoot, 'tests', 'fixtures', 'xplane', file));
const account = { username: 'bench-pilot', password: 'bench pass phrase' };

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function run(args, input = '') {
  return new Promise((resolve, reject) => {
    const child = spawn(serverBinary, args, { stdio: ['pipe', 'ignore', 'pipe'] });
    let errors = '';
    child.stderr.on('data', (chunk) => (errors += chunk));
    child.once('error', reject);
    child.once('exit', (code) => (code === 0 ? resolve() : reject(new Error(`${args.join(' ')} exited ${code}: ${errors}`))));
    child.stdin.end(input);
  });
}

async function startServer(work) {
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const config = path.join(work, 'server.json');
  await writeFile(
    config,
    JSON.stringify({
      listen: `127.0.0.1:${port}`,
      data_dir: path.join(work, 'data'),
      secrets_file: path.join(repoRoot, 'config', 'local.json'),
      web_dir: webDir,
      cors_origins: [url],
      threads: 2,
      auth: { access_token_ttl_s: 3600, password: { opslimit: 1, memlimit_kib: 8192 } },
    }),
  );
  await run(['user', 'add', account.username, '--config', config, '--password-stdin'], `${account.password}\n`);
  await run(['import', 'xplane', ...FIXTURES, '--config', config]);
  await run(['import', 'basemap', path.join(repoRoot, 'node_modules'), '--config', config]);
  const child = spawn(serverBinary, ['serve', '--config', config], { stdio: ['ignore', 'ignore', 'ignore'] });
  for (let attempt = 0; attempt < 200; attempt += 1) {
    try {
      if ((await fetch(`${url}/crewdesk-api/health`)).ok) return { url, child };
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  child.kill('SIGTERM');
  throw new Error('crewdesk-server did not start');
}

/** The time of a performance mark of the page, waiting for it to exist. */
async function markTime(page, name) {
  const handle = await page.waitForFunction((mark) => performance.getEntriesByName(mark)[0]?.startTime ?? null, name, { timeout: 30_000 });
  return handle.jsonValue();
}

async function measure(browser, server) {
  const builtOrigin = new URL(JSON.parse(readFileSync(path.join(repoRoot, 'config', 'build.json'), 'utf8')).services.apiBaseUrl).origin;
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'en-US' });
  await context.route((url) => !['127.0.0.1', 'localhost'].includes(url.hostname), (route) => route.abort('blockedbyclient'));
  await context.route(
    (url) => url.origin === builtOrigin,
    (route) => {
      const rewritten = new URL(route.request().url());
      rewritten.host = new URL(server.url).host;
      return route.continue({ url: rewritten.toString() });
    },
  );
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
const server = await startServer(work);
const asRoot = process.getuid?.() === 0;
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, chromiumSandbox: !asRoot, args: asRoot ? [...FLAGS, '--no-sandbox'] : FLAGS });
try {
  await measure(browser, server); // warms the server's tile cache and the disk cache; not counted
  const results = [];
  for (let index = 0; index < runs; index += 1) results.push(await measure(browser, server));
  const boot = median(results.map((result) => result.boot));
  const signIn = median(results.map((result) => result.signIn));
  console.log(`map boot, page start with a session -> markMapBootFinished: median ${boot.toFixed(0)} ms of ${runs} (${results.map((r) => r.boot.toFixed(0)).join(', ')}); target < ${TARGET_MS} ms: ${boot < TARGET_MS ? 'met' : 'MISSED'}`);
  console.log(`sign-in (Enter) -> map style applied: median ${signIn.toFixed(0)} ms of ${runs} (${results.map((r) => r.signIn.toFixed(0)).join(', ')})`);
  process.exitCode = boot < TARGET_MS ? 0 : 1;
} finally {
  await browser.close();
  server.child.kill('SIGTERM');
  await rm(work, { recursive: true, force: true });
}
