import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { BrowserContext } from 'playwright-core';
import { repoRoot, webDir } from './paths';

/** One request line of the server's log. */
export interface ServerRequest {
  method: string;
  path: string;
  status: number;
}

/** A crewdesk-server started for one test file, over a fresh data directory. */
export interface CrewDeskServer {
  /** Its own address, e.g. "http://127.0.0.1:41234"; it serves the interface build at "/". */
  url: string;
  account: { username: string; password: string };
  /** The requests it has answered so far, in order. */
  requests(): ServerRequest[];
  /** Ends the sign-in session a refresh token belongs to, as signing out elsewhere would. */
  revokeSession(refreshToken: string): Promise<void>;
  close(): Promise<void>;
}

/** Settings of a test server. */
export interface CrewDeskServerOptions {
  /** Access token lifetime; short lifetimes exercise the silent refresh. */
  accessTokenTtlSeconds?: number;
  /** Files imported into the data directory before the server starts (`import xplane`, `import weather`). */
  imports?: { xplane?: readonly string[]; weather?: readonly string[] };
  /** Converts the Natural Earth base map from node_modules (`import basemap`) before the server starts. */
  basemap?: boolean;
}

const LOCAL_SETTINGS = path.join(repoRoot, 'config', 'local.json');
const BUILD_SETTINGS = path.join(repoRoot, 'config', 'build.json');

/** The server binary (CREWDESK_SERVER_BIN overrides it for private builds). */
export function serverBinary(): string {
  const binary = path.resolve(repoRoot, process.env.CREWDESK_SERVER_BIN ?? 'build/bin/crewdesk-server');
  if (!existsSync(binary)) throw new Error(`no server binary at ${binary}: run "make build" first`);
  return binary;
}

async function freeLoopbackPort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const address = probe.address();
      probe.close(() => (typeof address === 'object' && address ? resolve(address.port) : reject(new Error('no port'))));
    });
  });
}

function run(binary: string, args: string[], input: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, args, { stdio: ['pipe', 'ignore', 'pipe'] });
    let errors = '';
    child.stderr.on('data', (chunk: Buffer) => (errors += chunk.toString()));
    child.once('error', reject);
    child.once('exit', (code) => (code === 0 ? resolve() : reject(new Error(`${args.join(' ')} exited ${code}: ${errors.trim()}`))));
    child.stdin.end(input);
  });
}

async function waitUntilHealthy(url: string, child: ChildProcess, log: () => string): Promise<void> {
  for (let attempt = 0; attempt < 200; attempt += 1) {
    if (child.exitCode !== null) throw new Error(`crewdesk-server ended (${child.exitCode}): ${log()}`);
    try {
      if ((await fetch(`${url}/crewdesk-api/health`)).ok) return;
    } catch {
      // Not listening yet.
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`crewdesk-server did not answer on ${url}: ${log()}`);
}

/**
 * Starts the real server on a free loopback port with a throw-away data directory and one
 * account made with `user add --password-stdin`. It shares config/local.json with the
 * interface build, so the client key and the sealing key match.
 */
export async function startCrewDeskServer(options: CrewDeskServerOptions = {}): Promise<CrewDeskServer> {
  const binary = serverBinary();
  const work = await mkdtemp(path.join(tmpdir(), 'nv-e2e-server-'));
  const port = await freeLoopbackPort();
  const url = `http://127.0.0.1:${port}`;
  const config = path.join(work, 'server.json');
  await writeFile(
    config,
    JSON.stringify({
      listen: `127.0.0.1:${port}`,
      data_dir: path.join(work, 'data'),
      secrets_file: LOCAL_SETTINGS,
      web_dir: webDir(),
      cors_origins: [url],
      threads: 2,
      // Fast password hashing: the test is about the flow, not about Argon2's cost.
      auth: { access_token_ttl_s: options.accessTokenTtlSeconds ?? 3600, password: { opslimit: 1, memlimit_kib: 8192 } },
    }),
  );
  const account = { username: 'e2e-pilot', password: ' e2e pass phrase ' };
  await run(binary, ['user', 'add', account.username, '--config', config, '--password-stdin'], `${account.password}\n`);
  for (const kind of ['xplane', 'weather'] as const) {
    const files = options.imports?.[kind] ?? [];
    if (files.length > 0) await run(binary, ['import', kind, ...files, '--config', config], '');
  }
  if (options.basemap) await run(binary, ['import', 'basemap', path.join(repoRoot, 'node_modules'), '--config', config], '');

  const child = spawn(binary, ['serve', '--config', config], { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  const requests: ServerRequest[] = [];
  child.stderr?.on('data', (chunk: Buffer) => {
    stderr += chunk.toString();
    let newline: number;
    while ((newline = stderr.indexOf('\n')) >= 0) {
      const line = stderr.slice(0, newline);
      stderr = stderr.slice(newline + 1);
      try {
        const entry = JSON.parse(line) as { event?: string; method?: string; path?: string; status?: number };
        if (entry.event === 'request' && entry.method && entry.path && typeof entry.status === 'number') {
          requests.push({ method: entry.method, path: entry.path, status: entry.status });
        }
      } catch {
        // Not a log line.
      }
    }
  });
  await waitUntilHealthy(url, child, () => stderr);

  const clientAccessKey = (JSON.parse(readFileSync(LOCAL_SETTINGS, 'utf8')) as { clientAccessKey: string }).clientAccessKey;
  return {
    url,
    account,
    requests: () => [...requests],
    async revokeSession(refreshToken) {
      const response = await fetch(`${url}/crewdesk-api/auth/logout`, {
        method: 'POST',
        headers: { 'x-beta-api-key': clientAccessKey, authorization: `Bearer ${refreshToken}`, 'content-type': 'application/json' },
        body: '{}',
      });
      if (!response.ok) throw new Error(`revoking the session failed with ${response.status}`);
    },
    async close() {
      if (child.exitCode === null) {
        const exited = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        await exited;
      }
      await rm(work, { recursive: true, force: true });
    },
  };
}

/**
 * Points the interface build's service address (a build setting: the local server's default
 * port) at the test server, inside this browser context only. The build stays as shipped, and
 * tests on a free port cannot disturb a server already running on the default one.
 */
export async function routeServicesTo(context: BrowserContext, server: CrewDeskServer): Promise<void> {
  const built = JSON.parse(readFileSync(BUILD_SETTINGS, 'utf8')) as { services: { apiBaseUrl: string } };
  const builtOrigin = new URL(built.services.apiBaseUrl).origin;
  const target = new URL(server.url);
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
