// @vitest-environment jsdom
import { act } from 'react';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSplashMarkup, flush } from '../test/render';

let root: Root | null = null;
let startup: Awaited<ReturnType<typeof loadStartup>>;

/** Loading the start-up's module graph afresh is slow on a busy machine; this only guards against a hang. */
const MODULE_LOAD_LIMIT_MS = 120_000;

function createRootElement(): HTMLElement {
  document.getElementById('root')?.remove();
  const element = document.createElement('div');
  element.id = 'root';
  document.body.appendChild(element);
  return element;
}

/** Fresh copies of the start-up and its module-wide stores, as on a new page. */
async function loadStartup() {
  vi.resetModules();
  const [{ startApplication }, { CoreModuleLoadError }, { i18n }] = await Promise.all([
    import('./startApplication'),
    import('./loadCoreModules'),
    import('../i18n'),
  ]);
  return { startApplication, CoreModuleLoadError, i18n };
}

beforeEach(async () => {
  createSplashMarkup();
  // The environment checks see a capable engine; the network check stays off the network.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({} as RenderingContext);
  vi.stubGlobal('fetch', vi.fn(() => Promise.resolve(new Response(null))));
  vi.spyOn(console, 'error').mockImplementation(() => {});
  // Loaded before each case rather than inside it, so that no case's time depends on how fast the machine compiles.
  startup = await loadStartup();
}, MODULE_LOAD_LIMIT_MS);

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  vi.useRealTimers();
});

describe('start-up with a core module that fails to load', () => {
  it.each([
    { reason: 'compile', detail: 'compatibility.detail.modulesCompile' },
    { reason: 'unsupported', detail: 'compatibility.detail.modulesUnsupported' },
  ] as const)('ends on the compatibility page with the $reason failure and lets the splash go', async ({ reason, detail }) => {
    const { startApplication, CoreModuleLoadError, i18n } = startup;
    const rootElement = createRootElement();
    const loadModules = () => Promise.reject(new CoreModuleLoadError('sealing', reason, { cause: new Error('boom') }));
    await act(async () => {
      root = await startApplication({ rootElement, loadModules });
    });
    await flush();
    expect(rootElement.querySelectorAll('.nv-compat__row')).toHaveLength(1);
    expect(rootElement.querySelector('[data-nv-check="modules"]')?.textContent).toContain(i18n.t(detail));
    const splash = document.getElementById('boot-splash');
    expect(splash?.classList.contains('boot-splash--dismissed')).toBe(true);
    splash?.dispatchEvent(new Event('transitionend'));
    await flush();
    expect(document.getElementById('boot-splash')).toBeNull();
  });

  it('ends a module load that hangs on the compatibility page when the splash goes, after 10 000 ms', async () => {
    const { startApplication, i18n } = startup;
    vi.useFakeTimers();
    const rootElement = createRootElement();
    void startApplication({ rootElement, loadModules: () => new Promise<void>(() => {}) }).then((started) => {
      root = started;
    });
    await vi.advanceTimersByTimeAsync(9_999);
    expect(document.getElementById('boot-splash')?.classList.contains('boot-splash--dismissed')).toBe(false);
    expect(rootElement.querySelector('[data-nv-check="modules"]')).toBeNull();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1 + 700);
    });
    expect(document.getElementById('boot-splash')).toBeNull();
    expect(rootElement.querySelector('[data-nv-check="modules"]')?.textContent).toContain(i18n.t('compatibility.detail.modulesCompile'));
  });
});
