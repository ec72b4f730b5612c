import { describe, expect, it } from 'vitest';
import { abortReason } from '../../utils/async/abortReason';
import {
  criticalFailures,
  runCompatibilityChecks,
  withForcedResults,
  modulesFailure,
  type CompatibilityEnvironment,
} from './compatibilityChecks';

/** A capable environment; each case spoils one part of it. */
function createEnvironment(patch: Partial<CompatibilityEnvironment> = {}): CompatibilityEnvironment {
  return {
    documentMode: undefined,
    createCanvas: () => ({ getContext: () => ({}) }),
    globals: { Promise, fetch: () => {}, Intl },
    webAssembly: WebAssembly,
    fetch: () => Promise.resolve({}),
    connectivityCheckUrl: 'http://127.0.0.1:1/health',
    ...patch,
  };
}

const failingWasm = {
  ...WebAssembly,
  compile: () => Promise.reject(new WebAssembly.CompileError('blocked')),
} as unknown as typeof WebAssembly;

describe('compatibility checks', () => {
  it.each([
    { name: 'legacy engine', patch: { documentMode: 11 }, id: 'browser', detail: 'compatibility.detail.ie11' },
    { name: 'no WebGL 2', patch: { createCanvas: () => ({ getContext: () => null }) }, id: 'webgl2', detail: 'compatibility.detail.webgl2Unsupported' },
    {
      name: 'WebGL 2 throws',
      patch: {
        createCanvas: () => ({
          getContext: () => {
            throw new Error('gpu');
          },
        }),
      },
      id: 'webgl2',
      detail: 'compatibility.detail.webgl2Error',
    },
    { name: 'no fetch and no Intl', patch: { globals: { Promise } }, id: 'features', detail: 'compatibility.detail.featuresMissing' },
    { name: 'no WebAssembly', patch: { webAssembly: undefined }, id: 'modules', detail: 'compatibility.detail.modulesUnsupported' },
    { name: 'WebAssembly blocked', patch: { webAssembly: failingWasm }, id: 'modules', detail: 'compatibility.detail.modulesCompile' },
  ])('$name fails the $id check', async ({ patch, id, detail }) => {
    const results = await runCompatibilityChecks(createEnvironment(patch));
    expect(results.map((outcome) => outcome.id)).toEqual(['browser', 'webgl2', 'features', 'modules', 'network']);
    expect(criticalFailures(results)).toEqual([expect.objectContaining({ id, passed: false, detailKey: detail })]);
  });

  it('names the missing features', async () => {
    const results = await runCompatibilityChecks(createEnvironment({ globals: { Promise } }));
    expect(results.find((outcome) => outcome.id === 'features')?.detailParams).toEqual({ missing: 'fetch, Intl' });
  });

  it('passes the network check even when the endpoint is unreachable', async () => {
    const results = await runCompatibilityChecks(createEnvironment({ fetch: () => Promise.reject(new TypeError('refused')) }));
    expect(results.find((outcome) => outcome.id === 'network')).toMatchObject({
      passed: true,
      detailKey: 'compatibility.detail.networkTimeout',
    });
    expect(criticalFailures(results)).toEqual([]);
  });

  it('cancels the network request when the caller aborts', async () => {
    const requests: AbortSignal[] = [];
    const fetch = (_url: string, init: RequestInit) => {
      const signal = init.signal!;
      requests.push(signal);
      return new Promise((_resolve, reject) => signal.addEventListener('abort', () => reject(abortReason(signal)), { once: true }));
    };
    const caller = new AbortController();
    const running = runCompatibilityChecks(createEnvironment({ fetch }), caller.signal);
    const pageGone = new Error('the page went away');
    caller.abort(pageGone);
    const results = await running;
    expect(requests).toHaveLength(1);
    expect(requests[0]?.reason).toBe(pageGone);
    expect(results.find((outcome) => outcome.id === 'network')?.passed).toBe(true);
  });

  it('reports a check that breaks as "unknown", which alone does not show the page', async () => {
    const environment = createEnvironment();
    Object.defineProperty(environment, 'documentMode', {
      get() {
        throw new Error('broken getter');
      },
    });
    const results = await runCompatibilityChecks(environment);
    expect(results[0]).toEqual({
      id: 'unknown',
      labelKey: 'compatibility.check.unknown',
      passed: false,
      detailKey: 'compatibility.detail.checkError',
    });
    expect(criticalFailures(results)).toEqual([]);
  });

  it('puts a known module failure in place of a passing modules check', async () => {
    const results = withForcedResults(await runCompatibilityChecks(createEnvironment()), [modulesFailure('compile')]);
    expect(results.map((outcome) => outcome.id)).toEqual(['browser', 'webgl2', 'features', 'modules', 'network']);
    expect(criticalFailures(results).map((outcome) => outcome.detailKey)).toEqual(['compatibility.detail.modulesCompile']);
  });
});
