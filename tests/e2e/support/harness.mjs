// The pieces of the end-to-end harness that benchmarks share: a real crewdesk-server on a free
// loopback port over a throw-away data directory, Debian's Chromium, loopback-only browser
// contexts and the mapping of the build's service address onto the test server. Plain
// JavaScript (typed with JSDoc, checked by tsc) so that the scripts under bench/ run it with Node.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

/** The repository root. */
export const repoRoot = fileURLToPath(new URL('../../..', import.meta.url));
/** The per-install secrets the interface build was made with; the server must share them. */
export const LOCAL_SETTINGS = path.join(repoRoot, 'config', 'local.json');
const BUILD_SETTINGS = path.join(repoRoot, 'config', 'build.json');

/** Debian's Chromium; the suite never downloads a browser. */
export const CHROMIUM_PATH = '/usr/bin/chromium';
const CHROMIUM_FLAGS = [
  '--headless',
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
const LOOPBACK_HOSTS = new Set(['127.0.0.1', 'localhost', '[::1]']);

/** Server start: how often and how long apart the health check is tried. */
const HEALTH_ATTEMPTS = 200;
const HEALTH_INTERVAL_MS = 50;
/** How many of the server's last log lines a start failure quotes. */
const QUOTED_LOG_LINES = 20;

/**
 * A free port on the loopback interface.
 * @returns {Promise<number>}
 */
export function freeLoopbackPort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const address = probe.address();
      probe.close(() => (typeof address === 'object' && address ? resolve(address.port) : reject(new Error('no port'))));
    });
  });
}

/**
 * Runs one command of the server binary to its end; rejects with its messages when it fails.
 * @param {string} binary
 * @param {string[]} args
 * @param {string} [input] written to its standard input
 * @returns {Promise<void>}
 */
export function runServerCommand(binary, args, input = '') {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, args, { stdio: ['pipe', 'ignore', 'pipe'] });
    let errors = '';
    child.stderr.on('data', (/** @type {Buffer} */ chunk) => (errors += chunk.toString()));
    child.once('error', reject);
    child.once('exit', (code) => (code === 0 ? resolve() : reject(new Error(`${args.join(' ')} exited ${code}: ${errors.trim()}`))));
    child.stdin.end(input);
  });
}

/**
 * @typedef {object} ServerProcessOptions
 * @property {string} binary the crewdesk-server executable
 * @property {string} work a fresh folder for the settings and the data directory
 * @property {string} webDir the interface build the server serves at "/"
 * @property {{ username: string, password: string }} account made with `user add` before the start
 * @property {{ username: string, password: string }} [operator] a second account made with `user add --operator`
 * @property {number} [accessTokenTtlSeconds] access token lifetime (default one hour)
 * @property {{ xplane?: readonly string[], airports?: readonly string[], cifp?: string, weather?: readonly string[], charts?: string }} [imports] files imported before the start (`cifp`: an X-Plane CIFP folder, after the navigation data; `charts`: a folder of chart files by airport)
 * @property {boolean} [basemap] convert the Natural Earth base map from node_modules before the start (default true: the server never converts it itself)
 * @property {(line: string) => void} [onLogLine] receives each line of the server's log (one JSON object a line)
 */

/**
 * @typedef {object} ServerProcess
 * @property {string} url its address, e.g. "http://127.0.0.1:41234"
 * @property {() => Promise<void>} stop ends it with SIGTERM and waits for its exit
 */

/**
 * Starts crewdesk-server on a free loopback port over a data directory in `work`, with one
 * account, and resolves once it answers its health check. Its log is always read, so that a
 * full pipe can never stall it.
 * @param {ServerProcessOptions} options
 * @returns {Promise<ServerProcess>}
 */
export async function startServerProcess(options) {
  const { binary, work, account } = options;
  const port = await freeLoopbackPort();
  const url = `http://127.0.0.1:${port}`;
  const config = path.join(work, 'server.json');
  await writeFile(
    config,
    JSON.stringify({
      listen: `127.0.0.1:${port}`,
      data_dir: path.join(work, 'data'),
      secrets_file: LOCAL_SETTINGS,
      web_dir: options.webDir,
      cors_origins: [url],
      threads: 2,
      // Fast password hashing: tests and benchmarks are about the flow, not about Argon2's cost.
      auth: { access_token_ttl_s: options.accessTokenTtlSeconds ?? 3600, password: { opslimit: 1, memlimit_kib: 8192 } },
    }),
  );
  await runServerCommand(binary, ['user', 'add', account.username, '--config', config, '--password-stdin'], `${account.password}\n`);
  if (options.operator) {
    await runServerCommand(binary, ['user', 'add', options.operator.username, '--operator', '--config', config, '--password-stdin'], `${options.operator.password}\n`);
  }
  const xplane = options.imports?.xplane ?? [];
  if (xplane.length > 0) await runServerCommand(binary, ['import', 'xplane', ...xplane, '--config', config]);
  // The airport facts join the imported airports, with CLDR's Chinese and Japanese city names as
  // `make run` adds them; the command takes one file at a time.
  const cityNames = path.join(repoRoot, 'node_modules', 'cldr-dates-modern');
  for (const file of options.imports?.airports ?? []) {
    await runServerCommand(binary, ['import', 'airports', file, '--city-names', cityNames, '--config', config]);
  }
  // The procedures' fixes resolve against the navigation data imported just before.
  const cifp = options.imports?.cifp;
  if (cifp !== undefined) await runServerCommand(binary, ['import', 'cifp', cifp, '--config', config]);
  const charts = options.imports?.charts;
  if (charts !== undefined) await runServerCommand(binary, ['import', 'charts', charts, '--config', config]);
  const weather = options.imports?.weather ?? [];
  if (weather.length > 0) await runServerCommand(binary, ['import', 'weather', ...weather, '--config', config]);
  if (options.basemap ?? true) await runServerCommand(binary, ['import', 'basemap', path.join(repoRoot, 'node_modules'), '--config', config]);

  const child = spawn(binary, ['serve', '--config', config], { stdio: ['ignore', 'ignore', 'pipe'] });
  /** @type {string[]} */
  const lastLines = [];
  let partial = '';
  child.stderr.on('data', (/** @type {Buffer} */ chunk) => {
    partial += chunk.toString();
    let newline;
    while ((newline = partial.indexOf('\n')) >= 0) {
      const line = partial.slice(0, newline);
      partial = partial.slice(newline + 1);
      lastLines.push(line);
      if (lastLines.length > QUOTED_LOG_LINES) lastLines.shift();
      options.onLogLine?.(line);
    }
  });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      await exited;
    }
  };

  const log = () => [...lastLines, partial].join('\n').trim();
  for (let attempt = 0; attempt < HEALTH_ATTEMPTS; attempt += 1) {
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(`crewdesk-server ended (${child.exitCode ?? child.signalCode}): ${log()}`);
    }
    try {
      if ((await fetch(`${url}/crewdesk-api/health`)).ok) return { url, stop };
    } catch {
      // Not listening yet.
    }
    await new Promise((resolve) => setTimeout(resolve, HEALTH_INTERVAL_MS));
  }
  await stop();
  throw new Error(`crewdesk-server did not answer on ${url}: ${log()}`);
}

/**
 * Launches the system Chromium headless; the sandbox is off only when running as root.
 * @returns {Promise<import('playwright-core').Browser>}
 */
export function launchChromium() {
  const asRoot = process.getuid?.() === 0;
  return chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    chromiumSandbox: !asRoot,
    args: asRoot ? [...CHROMIUM_FLAGS, '--no-sandbox'] : CHROMIUM_FLAGS,
  });
}

/**
 * A fresh browser context that can reach loopback only: any other request (a web font, a
 * public endpoint) is refused, so that nothing touches the internet.
 * @param {import('playwright-core').Browser} browser
 * @param {import('playwright-core').BrowserContextOptions} [options]
 * @returns {Promise<import('playwright-core').BrowserContext>}
 */
export async function newLoopbackContext(browser, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'zh-CN', ...options });
  await context.route(
    (url) => !LOOPBACK_HOSTS.has(url.hostname),
    (route) => route.abort('blockedbyclient'),
  );
  return context;
}

/**
 * Points the interface build's service address (a build setting: the local server's default
 * port) at the server at `serverUrl`, inside this browser context only. The build stays as
 * shipped, and a server on a free port cannot disturb one already running on the default port.
 * @param {import('playwright-core').BrowserContext} context
 * @param {string} serverUrl
 * @returns {Promise<void>}
 */
export async function routeServicesTo(context, serverUrl) {
  const built = /** @type {{ services: { apiBaseUrl: string } }} */ (JSON.parse(readFileSync(BUILD_SETTINGS, 'utf8')));
  const builtOrigin = new URL(built.services.apiBaseUrl).origin;
  const target = new URL(serverUrl);
  await context.route(
    (requested) => requested.origin === builtOrigin,
    (route) => {
      const rewritten = new URL(route.request().url());
      rewritten.protocol = target.protocol;
      rewritten.host = target.host;
      return route.continue({ url: rewritten.toString() });
    },
  );
}
