// Smoke-test probe, injected at document start after the host bridge: records what exists
// before the page's own scripts, then checks the platform features the interface relies on
// and reports to the host's probe handler.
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
})();
