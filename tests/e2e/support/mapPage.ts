import type { Page } from 'playwright-core';

const CONTAINER = '#enroute-chart-basemap';

/** Waits until the enroute map has its style (the host marks the container). */
export async function waitForMapStyle(page: Page, timeoutMs = 30_000): Promise<void> {
  await page.waitForFunction(
    (selector) => document.querySelector<HTMLElement>(selector)?.dataset.nvMapStyleLoaded === 'true',
    CONTAINER,
    { timeout: timeoutMs },
  );
}

/** Waits until the map with its style has been drawn completely once (the first idle event after the style). */
export async function waitForMapDrawn(page: Page, timeoutMs = 30_000): Promise<void> {
  await waitForMapStyle(page, timeoutMs);
  await page.waitForFunction(
    (selector) => Number(document.querySelector<HTMLElement>(selector)?.dataset.nvMapIdle ?? 0) > 0,
    CONTAINER,
    { timeout: timeoutMs },
  );
}

/** How many times the renderer has reported idle so far. */
export function mapIdleCount(page: Page): Promise<number> {
  return page.evaluate((selector) => Number(document.querySelector<HTMLElement>(selector)?.dataset.nvMapIdle ?? 0), CONTAINER);
}

/** Runs `action`, then waits for the renderer's next idle event after it. */
export async function afterMapIdle(page: Page, action: () => Promise<unknown>): Promise<void> {
  const before = await mapIdleCount(page);
  await action();
  await page.waitForFunction(
    ([selector, count]) => Number(document.querySelector<HTMLElement>(selector as string)?.dataset.nvMapIdle ?? 0) > (count),
    [CONTAINER, before] as const,
    { timeout: 30_000 },
  );
}

/** The view the map saves on every move ("enroute:basemap:view"). */
export async function savedMapView(page: Page): Promise<{ center: [number, number]; zoom: number } | null> {
  const text = await page.evaluate(() => localStorage.getItem('enroute:basemap:view'));
  return text ? (JSON.parse(text) as { center: [number, number]; zoom: number }) : null;
}

/** A region of a screenshot, in CSS pixels. */
export interface PixelRegion {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Pixel statistics of screenshots, decoded by the browser itself: the share of pixels within
 * `tolerance` of `colour`, and the share that differs between two shots.
 */
export async function colourShare(page: Page, png: Buffer, colour: [number, number, number], tolerance = 6, region?: PixelRegion): Promise<number> {
  return page.evaluate(
    async ({ data, colour: [r, g, b], tolerance: limit, region: area }) => {
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d')!;
      context.drawImage(bitmap, 0, 0);
      const box = area ?? { x: 0, y: 0, width: bitmap.width, height: bitmap.height };
      const pixels = context.getImageData(box.x, box.y, box.width, box.height).data;
      let matching = 0;
      for (let index = 0; index < pixels.length; index += 4) {
        if (Math.abs(pixels[index]! - r) <= limit && Math.abs(pixels[index + 1]! - g) <= limit && Math.abs(pixels[index + 2]! - b) <= limit) matching += 1;
      }
      return matching / (pixels.length / 4);
    },
    { data: png.toString('base64'), colour, tolerance, region },
  );
}

/** The share of pixels that differ (by more than a small tolerance) between two screenshots of one size. */
export async function differingShare(page: Page, first: Buffer, second: Buffer, region?: PixelRegion): Promise<number> {
  return page.evaluate(
    async ({ a, b, region: area }) => {
      const read = async (data: string) => {
        const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d')!;
        context.drawImage(bitmap, 0, 0);
        const box = area ?? { x: 0, y: 0, width: bitmap.width, height: bitmap.height };
        return context.getImageData(box.x, box.y, box.width, box.height).data;
      };
      const [left, right] = await Promise.all([read(a), read(b)]);
      let differing = 0;
      for (let index = 0; index < left.length; index += 4) {
        const delta = Math.abs(left[index]! - right[index]!) + Math.abs(left[index + 1]! - right[index + 1]!) + Math.abs(left[index + 2]! - right[index + 2]!);
        if (delta > 24) differing += 1;
      }
      return differing / (left.length / 4);
    },
    { a: first.toString('base64'), b: second.toString('base64'), region },
  );
}
