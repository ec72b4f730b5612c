import { BUILD_ENV } from '../../configs/app/buildEnv';

/** Ids of the environment checks, in the order they run. */
export type CompatibilityCheckId = 'browser' | 'webgl2' | 'features' | 'modules' | 'network';

/** Outcome of one check; label and detail are locale keys. */
export interface CompatibilityResult {
  id: CompatibilityCheckId | 'unknown';
  labelKey: string;
  passed: boolean;
  detailKey?: string;
  detailParams?: Record<string, string>;
}

/** Checks without which the interface cannot run; their failure shows the page. */
export const CRITICAL_CHECKS: ReadonlySet<string> = new Set<CompatibilityCheckId>(['browser', 'webgl2', 'features', 'modules']);

/** The network check gives up after this long. */
export const NETWORK_CHECK_TIMEOUT_MS = 5000;

/** The smallest valid WebAssembly module: the magic number and version 1, no sections. */
const EMPTY_WASM_MODULE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]);

/** What the checks look at; tests pass their own. */
export interface CompatibilityEnvironment {
  documentMode: number | undefined;
  createCanvas: () => { getContext: (kind: 'webgl2') => unknown };
  globals: { Promise?: unknown; fetch?: unknown; Intl?: unknown };
  webAssembly: typeof WebAssembly | undefined;
  fetch: (url: string, init: RequestInit) => Promise<unknown>;
  connectivityCheckUrl: string;
}

/** The real page's environment. */
export function browserEnvironment(): CompatibilityEnvironment {
  return {
    documentMode: (document as Document & { documentMode?: number }).documentMode,
    createCanvas: () => document.createElement('canvas'),
    globals: globalThis,
    webAssembly: typeof WebAssembly === 'undefined' ? undefined : WebAssembly,
    fetch: (url, init) => globalThis.fetch(url, init),
    connectivityCheckUrl: BUILD_ENV.services.connectivityCheckUrl,
  };
}

function result(id: CompatibilityCheckId, passed: boolean, detailKey?: string, detailParams?: Record<string, string>) {
  const outcome: CompatibilityResult = { id, labelKey: `compatibility.check.${id}`, passed };
  if (detailKey) outcome.detailKey = detailKey;
  if (detailParams) outcome.detailParams = detailParams;
  return outcome;
}

function checkBrowser(env: CompatibilityEnvironment): CompatibilityResult {
  return env.documentMode === 11 ? result('browser', false, 'compatibility.detail.ie11') : result('browser', true);
}

function checkWebgl2(env: CompatibilityEnvironment): CompatibilityResult {
  try {
    const context = env.createCanvas().getContext('webgl2');
    return context ? result('webgl2', true) : result('webgl2', false, 'compatibility.detail.webgl2Unsupported');
  } catch {
    return result('webgl2', false, 'compatibility.detail.webgl2Error');
  }
}

function checkFeatures(env: CompatibilityEnvironment): CompatibilityResult {
  const missing = (['Promise', 'fetch', 'Intl'] as const).filter((name) => env.globals[name] === undefined);
  return missing.length === 0
    ? result('features', true)
    : result('features', false, 'compatibility.detail.featuresMissing', { missing: missing.join(', ') });
}

/** The failure of the `modules` check for a module that could not be compiled, or an engine without WebAssembly. */
export function modulesFailure(reason: 'unsupported' | 'compile'): CompatibilityResult {
  return result(
    'modules',
    false,
    reason === 'unsupported' ? 'compatibility.detail.modulesUnsupported' : 'compatibility.detail.modulesCompile',
  );
}

async function checkModules(env: CompatibilityEnvironment): Promise<CompatibilityResult> {
  const wasm = env.webAssembly;
  if (!wasm || typeof wasm.compile !== 'function' || typeof wasm.instantiate !== 'function') {
    return modulesFailure('unsupported');
  }
  try {
    const module = await wasm.compile(EMPTY_WASM_MODULE);
    await wasm.instantiate(module);
    return result('modules', true);
  } catch {
    return modulesFailure('compile');
  }
}

/**
 * Reaches for the connectivity endpoint without reading it; never fails, only notes a time-out.
 * The request ends with the time-out or with `signal` (the page that asked has gone).
 */
async function checkNetwork(env: CompatibilityEnvironment, signal?: AbortSignal): Promise<CompatibilityResult> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), NETWORK_CHECK_TIMEOUT_MS);
  const forwardAbort = () => controller.abort(signal?.reason);
  if (signal?.aborted) forwardAbort();
  else signal?.addEventListener('abort', forwardAbort, { once: true });
  try {
    await env.fetch(env.connectivityCheckUrl, { mode: 'no-cors', cache: 'no-store', signal: controller.signal });
    return result('network', true);
  } catch {
    return result('network', true, 'compatibility.detail.networkTimeout');
  } finally {
    clearTimeout(timer);
    signal?.removeEventListener('abort', forwardAbort);
  }
}

const CHECKS: readonly ((env: CompatibilityEnvironment, signal?: AbortSignal) => CompatibilityResult | Promise<CompatibilityResult>)[] = [
  checkBrowser,
  checkWebgl2,
  checkFeatures,
  checkModules,
  checkNetwork,
];

/** Runs the five checks concurrently; a check that breaks is reported as "unknown". `signal` cancels the network request. */
export function runCompatibilityChecks(env: CompatibilityEnvironment = browserEnvironment(), signal?: AbortSignal): Promise<CompatibilityResult[]> {
  return Promise.all(
    CHECKS.map(async (check) => {
      try {
        return await check(env, signal);
      } catch {
        return {
          id: 'unknown',
          labelKey: 'compatibility.check.unknown',
          passed: false,
          detailKey: 'compatibility.detail.checkError',
        } satisfies CompatibilityResult;
      }
    }),
  );
}

/** The failed results whose check is critical; the page shows while there are any. */
export function criticalFailures(results: readonly CompatibilityResult[]): CompatibilityResult[] {
  return results.filter((outcome) => !outcome.passed && CRITICAL_CHECKS.has(outcome.id));
}

/** Results with the forced ones in place of the same checks' own outcome, in check order. */
export function withForcedResults(
  results: readonly CompatibilityResult[],
  forced: readonly CompatibilityResult[],
): CompatibilityResult[] {
  const byId = new Map(forced.map((outcome) => [outcome.id, outcome]));
  const merged = results.map((outcome) => byId.get(outcome.id) ?? outcome);
  const present = new Set(merged.map((outcome) => outcome.id));
  return [...merged, ...forced.filter((outcome) => !present.has(outcome.id))];
}
