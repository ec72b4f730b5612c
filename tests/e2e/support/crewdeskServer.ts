import { existsSync, readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { BrowserContext } from 'playwright-core';
import { LOCAL_SETTINGS, routeServicesTo as routeServiceAddress, startServerProcess, type ServerProcess } from './harness.mjs';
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
  /** An account with the operator role, when the options asked for one. */
  operator?: { username: string; password: string };
  /** The requests it has answered so far, in order. */
  requests: () => ServerRequest[];
  /** Ends the sign-in session a refresh token belongs to, as signing out elsewhere would. */
  revokeSession: (refreshToken: string) => Promise<void>;
  /** GET of a back-end operation open to the client key alone (path below "/crewdesk-api"); resolves with the envelope. */
  getClientApi: (path: string) => Promise<unknown>;
  close: () => Promise<void>;
}

/** Settings of a test server. */
export interface CrewDeskServerOptions {
  /** Access token lifetime; short lifetimes exercise the silent refresh. */
  accessTokenTtlSeconds?: number;
  /** Files imported into the data directory before the server starts (`import xplane`, then `import airports` for each file, then `import cifp` of a CIFP folder, then `import charts` of a chart folder, then `import weather`). */
  imports?: { xplane?: readonly string[]; airports?: readonly string[]; cifp?: string; weather?: readonly string[]; charts?: string };
  /** Also makes an account with the operator role (`user add --operator`). */
  operator?: boolean;
  /** Converts the Natural Earth base map from node_modules (`import basemap`) before the server starts; default true, as the server never converts it itself. */
  basemap?: boolean;
}

/** The server binary (CREWDESK_SERVER_BIN overrides it for private builds). */
export function serverBinary(): string {
  const binary = path.resolve(repoRoot, process.env.CREWDESK_SERVER_BIN ?? 'build/bin/crewdesk-server');
  if (!existsSync(binary)) throw new Error(`no server binary at ${binary}: run "make build" first`);
  return binary;
}

/**
 * Starts the real server on a free loopback port with a throw-away data directory and one
 * account made with `user add --password-stdin`. It shares config/local.json with the
 * interface build, so the client key and the sealing key match.
 */
export async function startCrewDeskServer(options: CrewDeskServerOptions = {}): Promise<CrewDeskServer> {
  const binary = serverBinary();
  const work = await mkdtemp(path.join(tmpdir(), 'nv-e2e-server-'));
  const account = { username: 'e2e-pilot', password: ' e2e pass phrase ' };
  const operator = options.operator ? { username: 'e2e-operator', password: 'operator pass phrase' } : undefined;
  const requests: ServerRequest[] = [];
  const onLogLine = (line: string) => {
    try {
      const entry = JSON.parse(line) as { event?: string; method?: string; path?: string; status?: number };
      if (entry.event === 'request' && entry.method && entry.path && typeof entry.status === 'number') {
        requests.push({ method: entry.method, path: entry.path, status: entry.status });
      }
    } catch {
      // Not a log line.
    }
  };
  let server: ServerProcess;
  try {
    server = await startServerProcess({ binary, work, webDir: webDir(), account, ...options, operator, onLogLine });
  } catch (error) {
    await rm(work, { recursive: true, force: true });
    throw error;
  }

  const clientAccessKey = (JSON.parse(readFileSync(LOCAL_SETTINGS, 'utf8')) as { clientAccessKey: string }).clientAccessKey;
  return {
    url: server.url,
    account,
    operator,
    requests: () => [...requests],
    async revokeSession(refreshToken) {
      const response = await fetch(`${server.url}/crewdesk-api/auth/logout`, {
        method: 'POST',
        headers: { 'x-beta-api-key': clientAccessKey, authorization: `Bearer ${refreshToken}`, 'content-type': 'application/json' },
        body: '{}',
      });
      if (!response.ok) throw new Error(`revoking the session failed with ${response.status}`);
    },
    async getClientApi(apiPath) {
      const response = await fetch(`${server.url}/crewdesk-api${apiPath}`, { headers: { 'x-beta-api-key': clientAccessKey } });
      if (!response.ok) throw new Error(`GET ${apiPath} failed with ${response.status}`);
      return response.json() as Promise<unknown>;
    },
    async close() {
      await server.stop();
      await rm(work, { recursive: true, force: true });
    },
  };
}

/**
 * Points the interface build's service address (a build setting: the local server's default
 * port) at the test server, inside this browser context only. The build stays as shipped, and
 * tests on a free port cannot disturb a server already running on the default one.
 */
export function routeServicesTo(context: BrowserContext, server: CrewDeskServer): Promise<void> {
  return routeServiceAddress(context, server.url);
}
