import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, BrowserContext, BrowserContextOptions, Locator, Page } from 'playwright-core';
import { createServer, type ViteDevServer } from 'vite';
import { freeLoopbackPort, launchChromium, newLoopbackContext } from './support/harness.mjs';
import { createChartPdf } from './support/chartFiles';
import { repoRoot, screenshotPath } from './support/paths';

/** What the test page offers the test (tests/e2e/fixtures/chartViewer/index.html). */
interface ChartViewerTestPage {
  setLook: (theme: 'light' | 'dark', language: string) => void;
  setSidePanelOpen: (open: boolean) => void;
  open: (chart: { chart_id: string; name: string }, url: string) => Promise<void>;
  phase: () => string;
  signOut: () => void;
}
type TestWindow = Window & { nvChartViewerTest?: ChartViewerTestPage };

let browser: Browser;
let vite: ViteDevServer;
let baseUrl: string;

beforeAll(async () => {
  const port = await freeLoopbackPort();
  vite = await createServer({
    configFile: path.join(repoRoot, 'vite.config.ts'),
    // Served once and never edited meanwhile: no reloading, and no watching of the build tree.
    server: { host: '127.0.0.1', port, strictPort: true, hmr: false, watch: null },
    logLevel: 'warn',
  });
  await vite.listen();
  baseUrl = `http://127.0.0.1:${port}`;
  browser = await launchChromium();
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await vite?.close();
});

/** A portrait airport-diagram-like picture drawn by the browser itself, as PNG bytes. */
async function createChartPng(page: Page): Promise<Buffer> {
  const base64 = await page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.width = 1200;
    canvas.height = 1700;
    const g = canvas.getContext('2d');
    if (!g) throw new Error('no 2-D context');
    g.fillStyle = '#ffffff';
    g.fillRect(0, 0, 1200, 1700);
    g.strokeStyle = '#111827';
    g.lineWidth = 4;
    g.strokeRect(30, 30, 1140, 1640);
    g.fillStyle = '#111827';
    g.font = 'bold 44px sans-serif';
    g.fillText('ZSAM 10-9  AIRPORT', 70, 110);
    g.font = '26px sans-serif';
    g.fillText('TEST CHART - NOT FOR NAVIGATION', 70, 155);
    g.strokeStyle = '#cbd5e1';
    g.lineWidth = 1;
    for (let x = 100; x < 1150; x += 100) g.strokeRect(x, 200, 0, 1440);
    for (let y = 200; y < 1650; y += 100) g.strokeRect(60, y, 1080, 0);
    g.save();
    g.translate(600, 950);
    g.rotate((-40 * Math.PI) / 180);
    g.fillStyle = '#334155';
    g.fillRect(-520, -30, 1040, 60);
    g.fillStyle = '#ffffff';
    for (let x = -480; x < 480; x += 80) g.fillRect(x, -3, 40, 6);
    g.fillStyle = '#0f172a';
    g.font = 'bold 36px sans-serif';
    g.fillText('05', -500, 80);
    g.fillText('23', 440, -50);
    g.restore();
    g.strokeStyle = '#eab308';
    g.lineWidth = 14;
    g.beginPath();
    g.moveTo(250, 1400);
    g.lineTo(450, 1150);
    g.lineTo(900, 1150);
    g.stroke();
    g.strokeStyle = '#dc2626';
    g.lineWidth = 3;
    g.beginPath();
    g.arc(1000, 400, 90, 0, Math.PI * 2);
    g.stroke();
    g.fillStyle = '#dc2626';
    g.fillText('N', 988, 290);
    return canvas.toDataURL('image/png').split(',')[1] ?? '';
  });
  return Buffer.from(base64, 'base64');
}

/** The test page with the chart files answered by mocked routes. */
async function openTestPage(options: BrowserContextOptions): Promise<{ context: BrowserContext; page: Page }> {
  const context = await newLoopbackContext(browser, options);
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${baseUrl}/tests/e2e/fixtures/chartViewer/index.html`);
  await page.waitForFunction(() => Boolean((window as TestWindow).nvChartViewerTest), null, { timeout: 90_000 });
  const png = await createChartPng(page);
  const pdf = createChartPdf();
  await context.route('**/e2e-charts/**', (route) => {
    const name = new URL(route.request().url()).pathname.split('/').at(-1) ?? '';
    if (name.endsWith('.png')) return route.fulfill({ status: 200, contentType: 'image/png', body: png });
    if (name.endsWith('.pdf')) return route.fulfill({ status: 200, contentType: 'application/pdf', body: pdf });
    return route.fulfill({ status: 404, body: 'missing' });
  });
  expect(errors).toEqual([]);
  return { context, page };
}

const call = <K extends keyof ChartViewerTestPage>(page: Page, name: K, ...args: Parameters<ChartViewerTestPage[K]>) =>
  page.evaluate(
    ([method, values]) => {
      const harness = (window as TestWindow).nvChartViewerTest;
      if (!harness) throw new Error('no test page');
      return (harness[method] as (...items: unknown[]) => unknown)(...values);
    },
    [name, args] as const,
  );

const IMAGE_CHART = { chart_id: 'ZSAM-10-9', name: 'ZSAM 10-9 Airport diagram' };
const PDF_CHART = { chart_id: 'ZSAM-20-1', name: 'ZSAM 20-1 RNP RWY 05' };

async function openImageChart(page: Page): Promise<Locator> {
  await call(page, 'open', IMAGE_CHART, '/e2e-charts/10-9.png');
  const viewport = page.locator('[data-nv-chart-viewer="ready"] .nv-chart-stage__viewport');
  await page.locator('[data-nv-chart-viewer="ready"] [data-nv-chart-marks]').waitFor();
  return viewport;
}

const scaleOf = async (viewport: Locator) => Number(await viewport.getAttribute('data-nv-scale'));

describe('the chart viewer in the browser', () => {
  it('shows an image chart: zoom, rotate, draw, marks kept, night filter', { timeout: 180_000 }, async () => {
    const { context, page } = await openTestPage({ viewport: { width: 1400, height: 900 } });
    await call(page, 'setLook', 'light', 'en-US');
    await call(page, 'setSidePanelOpen', true);
    const viewport = await openImageChart(page);
    const dialog = page.getByRole('dialog', { name: 'Chart viewer' });
    await expect(dialog.evaluate((element) => element.getBoundingClientRect().left)).resolves.toBe(408);
    await expect(dialog.locator('[data-nv-chart-header]').textContent()).resolves.toContain(IMAGE_CHART.name);
    const contain = await scaleOf(viewport);
    // 1200 × 1700 into the 992 × 848 fit area below the header strip.
    expect(contain).toBeCloseTo(848 / 1700, 3);
    await page.screenshot({ path: await screenshotPath('chart-viewer-image-light-en-US') });

    for (let i = 0; i < 3; i += 1) await viewport.page().locator('[data-nv-chart-tool="zoomIn"]').click();
    expect(await scaleOf(viewport)).toBeCloseTo(contain * 1.14 ** 3, 3);
    const box = await viewport.boundingBox();
    if (!box) throw new Error('no viewport box');
    await page.mouse.move(box.x + box.width / 2 - 200, box.y + box.height / 2 - 150);
    await page.mouse.wheel(0, -300);
    await expect.poll(() => scaleOf(viewport)).toBeGreaterThan(contain * 1.14 ** 3);
    await page.screenshot({ path: await screenshotPath('chart-viewer-image-zoomed') });

    await page.locator('[data-nv-chart-tool="contain"]').click();
    await page.locator('[data-nv-chart-tool="rotate"]').click();
    await expect(viewport.getAttribute('data-nv-rotation')).resolves.toBe('90');
    await expect(viewport.getAttribute('data-nv-fit-mode')).resolves.toBe('contain');
    expect(await scaleOf(viewport)).toBeCloseTo(Math.min(992 / 1700, 848 / 1200), 3);
    await page.screenshot({ path: await screenshotPath('chart-viewer-image-rotated') });

    await page.locator('[data-nv-chart-tool="resetView"]').click();
    await page.locator('[data-nv-chart-tool="draw"]').click();
    await page.locator('[data-nv-chart-color="#3b82f6"]').click();
    const from = { x: box.x + box.width / 2 - 120, y: box.y + box.height / 2 };
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (let step = 1; step <= 12; step += 1) await page.mouse.move(from.x + step * 20, from.y + Math.sin(step / 2) * 60);
    await page.mouse.up();
    await expect(page.locator('[data-nv-chart-marks]').getAttribute('data-nv-chart-marks')).resolves.toBe('1');
    await expect(viewport.getAttribute('data-nv-fit-mode')).resolves.toBe('contain');
    // Holding the thickness slider shows the brush's size as a circle in the middle of the view.
    await page.locator('[data-nv-chart-setting="brushSize"]').hover();
    await page.mouse.down();
    await page.locator('[data-nv-chart-cursor="draw"][data-nv-preview="true"]').waitFor();
    await page.screenshot({ path: await screenshotPath('chart-viewer-image-draw') });
    await page.mouse.up();
    await page.locator('[data-nv-chart-cursor="draw"][data-nv-preview="true"]').waitFor({ state: 'detached' });

    await page.keyboard.press('Escape');
    await expect(call(page, 'phase')).resolves.toBe('closed');
    await openImageChart(page);
    await expect(page.locator('[data-nv-chart-marks]').getAttribute('data-nv-chart-marks')).resolves.toBe('1');

    await call(page, 'setLook', 'dark', 'zh-CN');
    const filter = await page.locator('.nv-chart-stage__image').evaluate((element) => getComputedStyle(element).filter);
    expect(filter).toBe('invert(0.9) contrast(1.3) brightness(0.9) hue-rotate(180deg)');
    await expect(page.locator('.nv-chart-stage__marks').evaluate((element) => getComputedStyle(element).filter)).resolves.toBe('none');
    await expect(page.getByRole('dialog', { name: '航图查看器' }).count()).resolves.toBe(1);
    await page.screenshot({ path: await screenshotPath('chart-viewer-image-night-zh-CN') });

    await call(page, 'signOut');
    await openImageChart(page);
    await expect(page.locator('[data-nv-chart-marks]').getAttribute('data-nv-chart-marks')).resolves.toBe('0');
    await context.close();
  });

  it('reads a PDF chart with pdf.js, without a header, and zooms it', { timeout: 180_000 }, async () => {
    const { context, page } = await openTestPage({ viewport: { width: 1400, height: 900 } });
    for (const [theme, language] of [
      ['light', 'en-US'],
      ['dark', 'ja-JP'],
    ] as const) {
      await call(page, 'setLook', theme, language);
      await call(page, 'open', PDF_CHART, '/e2e-charts/20-1.pdf');
      const stage = page.locator('[data-nv-chart-viewer="ready"] [data-nv-chart-stage="pdf"]');
      await stage.locator('[data-nv-pdf-page="1"]').waitFor();
      await stage.locator('.nv-chart-pdf__loading').waitFor({ state: 'detached' });
      await expect(page.locator('[data-nv-chart-header]').count()).resolves.toBe(0);
      const canvas = stage.locator('[data-nv-pdf-page="1"]');
      const before = await canvas.evaluate((element) => element.getBoundingClientRect().width);
      // Something was drawn: the page is not blank white.
      const inked = await canvas.evaluate((element) => {
        const canvasElement = element as HTMLCanvasElement;
        const data = canvasElement.getContext('2d')?.getImageData(0, 0, canvasElement.width, canvasElement.height).data ?? new Uint8ClampedArray();
        let dark = 0;
        for (let i = 0; i < data.length; i += 4) if ((data[i] ?? 255) < 128) dark += 1;
        return dark;
      });
      expect(inked).toBeGreaterThan(100);
      if (theme === 'dark') {
        await expect(canvas.evaluate((element) => getComputedStyle(element).filter)).resolves.toContain('invert(0.9)');
      }
      await page.screenshot({ path: await screenshotPath(`chart-viewer-pdf-${theme}-${language}`) });
      await stage.locator('[data-nv-chart-tool="zoomIn"]').click();
      await expect.poll(() => canvas.evaluate((element) => element.getBoundingClientRect().width)).toBeCloseTo(before * 1.14, 0);
      await page.keyboard.press('Escape');
      await expect(call(page, 'phase')).resolves.toBe('closed');
    }
    await context.close();
  });

  it('fills a phone screen and pans with a finger', { timeout: 180_000 }, async () => {
    const { context, page } = await openTestPage({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    await call(page, 'setLook', 'dark', 'ja-JP');
    const viewport = await openImageChart(page);
    await expect(page.getByRole('dialog', { name: 'チャートビューア' }).evaluate((element) => element.getBoundingClientRect().left)).resolves.toBe(0);
    await page.screenshot({ path: await screenshotPath('chart-viewer-phone-dark-ja-JP') });
    await page.locator('[data-nv-chart-tool="draw"]').click();
    await page.screenshot({ path: await screenshotPath('chart-viewer-phone-settings-ja-JP') });
    await page.locator('[data-nv-chart-tool="draw"]').click();
    await page.locator('[data-nv-chart-tool="fitWidth"]').click();
    await expect(viewport.getAttribute('data-nv-fit-mode')).resolves.toBe('fitWidth');
    await context.close();
  });
});
