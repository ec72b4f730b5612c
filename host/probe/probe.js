// Smoke-test probe, injected at document start after the host bridge: records what exists
// before the page's own scripts, then checks the platform features the interface relies on
// and reports to the host's probe handler; afterwards it reports the application's states
// that driving tests wait on.
(() => {
  'use strict';

  const CHECK_TIMEOUT_MS = 10000;
  const host = window.__CREWDESK_HOST__;
  const atDocumentStart = {
    bridgePresent: typeof host === 'object' && host !== null && typeof host.invoke === 'function',
    version: host?.version ?? null,
    platform: host?.platform ?? null,
    readyState: document.readyState,
    scriptsInDocument: document.scripts.length,
  };

  const afterFirstPaint = new Promise((resolve) => {
    const mark = () => {
      const domContentLoadedMs = performance.timeOrigin + performance.now();
      // The second frame callback runs once the first frame has been painted.
      requestAnimationFrame(() =>
        requestAnimationFrame(() => resolve({ domContentLoadedMs, paintedMs: performance.timeOrigin + performance.now() })),
      );
    };
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', mark, { once: true });
    else mark();
  });

  const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');

  const withTimeout = (promise, name) =>
    Promise.race([
      promise,
      new Promise((_, reject) => setTimeout(() => reject(new Error(`${name} did not finish`)), CHECK_TIMEOUT_MS)),
    ]);

  const checks = {
    async webCrypto() {
      const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode('abc'));
      const value = hex(digest);
      if (value !== 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad') throw new Error(`wrong digest ${value}`);
      return value;
    },
    localStorage() {
      localStorage.setItem('crewdesk-probe', 'stored');
      const value = localStorage.getItem('crewdesk-probe');
      localStorage.removeItem('crewdesk-probe');
      if (value !== 'stored') throw new Error(`read back ${value}`);
      return value;
    },
    async indexedDB() {
      const db = await new Promise((resolve, reject) => {
        const request = indexedDB.open('crewdesk-probe', 1);
        request.onupgradeneeded = () => request.result.createObjectStore('kv', { keyPath: 'id' });
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      const tx = (mode) => db.transaction('kv', mode).objectStore('kv');
      await new Promise((resolve, reject) => {
        const put = tx('readwrite').put({ id: 1, value: 'stored' });
        put.onsuccess = resolve;
        put.onerror = () => reject(put.error);
      });
      const row = await new Promise((resolve, reject) => {
        const get = tx('readonly').get(1);
        get.onsuccess = () => resolve(get.result);
        get.onerror = () => reject(get.error);
      });
      db.close();
      if (row?.value !== 'stored') throw new Error('read back nothing');
      return row.value;
    },
    async worker() {
      const url = URL.createObjectURL(new Blob(['onmessage = (e) => postMessage(e.data * 2);'], { type: 'text/javascript' }));
      const worker = new Worker(url);
      const answer = await new Promise((resolve, reject) => {
        worker.onmessage = (e) => resolve(e.data);
        worker.onerror = (e) => reject(new Error(e.message || 'worker failed'));
        worker.postMessage(21);
      });
      worker.terminate();
      URL.revokeObjectURL(url);
      if (answer !== 42) throw new Error(`worker answered ${answer}`);
      return answer;
    },
    async webAssembly() {
      const { instance } = await WebAssembly.instantiate(new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]));
      if (!(instance instanceof WebAssembly.Instance)) throw new Error('no instance');
      return 'instantiated';
    },
    webgl2() {
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 4;
      const gl = canvas.getContext('webgl2');
      if (!gl) throw new Error('no WebGL 2 context');
      gl.clearColor(0, 1, 0, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      const pixel = new Uint8Array(4);
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      if (pixel.join(',') !== '0,255,0,255') throw new Error(`cleared to ${pixel.join(',')}`);
      const info = gl.getExtension('WEBGL_debug_renderer_info');
      return { renderer: gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER), version: gl.getParameter(gl.VERSION) };
    },
    async bridge() {
      const refusal = await host.invoke('fs.readFile', {}).then(() => null, (e) => e);
      if (!(refusal instanceof Error) || !/not allowed/.test(refusal.message)) throw new Error(`unlisted command: ${refusal}`);
      const missing = await host.invoke('resources.close', { rid: 4294967295 }).then(() => null, (e) => e);
      if (!(missing instanceof Error) || !/does not exist/.test(missing.message)) throw new Error(`close: ${missing}`);
      return [refusal.message, missing.message];
    },
    linkInterception() {
      const click = (href, target, init = {}) => {
        const a = document.createElement('a');
        a.href = href;
        if (target) a.target = target;
        a.textContent = 'probe link';
        document.body.append(a);
        const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...init });
        a.dispatchEvent(event);
        a.remove();
        return event.defaultPrevented;
      };
      const cases = [
        ['https://example.com/probe-blank', '_blank', {}, true],
        ['https://example.com/probe-ctrl', null, { ctrlKey: true }, true],
        ['mailto:probe@example.com', null, { shiftKey: true }, true],
        ['#probe-same-window', null, {}, false],
        ['https://example.com/probe-meta', '_blank', { metaKey: true }, false],
        ['https://example.com/probe-middle', '_blank', { button: 1 }, false],
      ];
      const wrong = cases.filter(([href, target, init, expected]) => click(href, target, init) !== expected);
      if (wrong.length) throw new Error(`wrongly handled: ${wrong.map(([href]) => href).join(', ')}`);
      return cases.filter((c) => c[3]).map(([href]) => href);
    },
    async persistence() {
      // Counts the probe's launches in this profile: storage must survive a restart.
      const previous = Number(localStorage.getItem('crewdesk-probe:launches') ?? 0);
      localStorage.setItem('crewdesk-probe:launches', String(previous + 1));
      return { previousLaunches: previous };
    },
    async mainPage() {
      const response = await fetch('/index.html');
      const digest = hex(await crypto.subtle.digest('SHA-256', await response.arrayBuffer()));
      return { status: response.status, contentType: response.headers.get('content-type'), sha256: digest };
    },
    context() {
      if (!window.isSecureContext) throw new Error('not a secure context');
      return { origin: location.origin, href: location.href };
    },
  };

  const run = async () => {
    const results = {};
    for (const [name, check] of Object.entries(checks)) {
      try {
        results[name] = { ok: true, detail: await withTimeout(Promise.resolve().then(check), name) };
      } catch (error) {
        results[name] = { ok: false, error: String(error?.message ?? error) };
      }
    }
    const paint = await afterFirstPaint;
    const fcp = performance.getEntriesByName('first-contentful-paint')[0];
    window.webkit.messageHandlers.crewdeskProbe.postMessage(
      JSON.stringify({
        atDocumentStart,
        paint: { ...paint, firstContentfulPaintMs: fcp ? performance.timeOrigin + fcp.startTime : null },
        checks: results,
        title: document.title,
        userAgent: navigator.userAgent,
      }),
    );
  };

  if (document.readyState === 'complete') void run();
  else window.addEventListener('load', () => void run(), { once: true });

  // Application states a driving test waits on, each posted as {state, detail} when it changes
  // (detail null: no longer holds). A state is posted only after its detail has stayed the same
  // over two animation frames, so the frame showing it has been painted.
  const STATE_RECHECK_MS = 250;

  // A finite animation or transition on the element or a parent still moves it; endless ones
  // (spinners) never settle and are left out.
  const running = (element) =>
    document.getAnimations().some((animation) => {
      const target = animation.effect?.target;
      return (
        animation.playState === 'running' &&
        animation.effect.getComputedTiming().endTime !== Infinity &&
        target instanceof Node &&
        target.contains(element)
      );
    });

  // Where a click lands on `element`, in CSS pixels of the viewport: null while the element is
  // moving, outside the viewport or covered by something else.
  const clickPoint = (element) => {
    if (!element || running(element)) return null;
    const box = element.getBoundingClientRect();
    const x = Math.round(box.left + box.width / 2);
    const y = Math.round(box.top + box.height / 2);
    if (box.width < 1 || box.height < 1 || x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) return null;
    const hit = document.elementFromPoint(x, y);
    return hit && element.contains(hit) ? [x, y] : null;
  };

  // Every point must be clickable, or the state does not hold yet.
  const points = (selectors) => {
    const found = {};
    for (const [name, selector] of Object.entries(selectors)) {
      const point = clickPoint(document.querySelector(selector));
      if (!point) return null;
      found[name] = point;
    }
    return { points: found };
  };

  const splashGone = () => document.readyState !== 'loading' && !document.getElementById('boot-splash');

  const states = {
    viewport: () => ({ width: innerWidth, height: innerHeight, devicePixelRatio }),
    'render-mode': () => {
      const mode = document.documentElement.dataset.nvRenderMode;
      return mode ? { mode } : null;
    },
    'splash-gone': () => (splashGone() ? {} : null),
    'sign-in-form': () =>
      splashGone()
        ? points({
            username: '[data-nv-login-shell] form input[name="username"]',
            password: '[data-nv-login-shell] form input[name="password"]',
          })
        : null,
    'shell-navigation': () =>
      splashGone() && !document.querySelector('[data-nv-login-shell]')
        ? points({ personal: '[data-nv-app-shell] [data-nv-desktop-nav] [data-nv-nav-item="profile"]' })
        : null,
    'personal-panel': () =>
      document.querySelector('[data-nv-side-panel="personal"][data-open="true"]')
        ? points({ signOut: '[data-nv-side-panel="personal"] [data-nv-sign-out]' })
        : null,
    map: () => {
      const map = document.getElementById('enroute-chart-basemap');
      return map ? { styleLoaded: map.dataset.nvMapStyleLoaded === 'true', idle: Number(map.dataset.nvMapIdle ?? 0) } : null;
    },
  };

  const reported = new Map();
  const evaluate = () => Object.entries(states).map(([name, read]) => [name, JSON.stringify(read() ?? null)]);
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  let checking = false;
  let checkAgain = false;

  const check = async () => {
    if (checking) {
      checkAgain = true;
      return;
    }
    checking = true;
    try {
      do {
        checkAgain = false;
        const before = evaluate().filter(([name, detail]) => (reported.get(name) ?? 'null') !== detail);
        if (!before.length) continue;
        await frame();
        await frame();
        const after = new Map(evaluate());
        for (const [name, detail] of before) {
          if (after.get(name) !== detail) {
            checkAgain = true;
            continue;
          }
          reported.set(name, detail);
          window.webkit.messageHandlers.crewdeskProbe.postMessage(`{"state":${JSON.stringify(name)},"detail":${detail}}`);
        }
      } while (checkAgain);
    } finally {
      checking = false;
    }
  };

  const watch = () => {
    new MutationObserver(() => void check()).observe(document, { subtree: true, childList: true, attributes: true });
    for (const type of ['transitionend', 'transitioncancel', 'animationend', 'resize', 'load']) {
      window.addEventListener(type, () => void check(), { capture: true, passive: true });
    }
    // Layout can also move without a mutation or an event (fonts, images); a slow look catches it.
    setInterval(() => void check(), STATE_RECHECK_MS);
    void check();
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watch, { once: true });
  else watch();
})();
