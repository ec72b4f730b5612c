import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Locator } from 'playwright-core';
import zhCN from '../../src/i18n/locales/settings/zh-CN';
import { openAppPage, signIn } from './support/appPage';
import { launchChromium } from './support/browser';
import { startCrewDeskServer, type CrewDeskServer } from './support/crewdeskServer';
import { waitForMapDrawn } from './support/mapPage';
import { repoRoot, screenshotPath } from './support/paths';

let browser: Browser;
let server: CrewDeskServer;

beforeAll(async () => {
  // The fixture's header names data cycle 2013.10: long expired, as the world data shipped with the system is.
  [server, browser] = await Promise.all([
    startCrewDeskServer({ imports: { xplane: [path.join(repoRoot, 'tests/fixtures/e2e/airports/apt.dat')] } }),
    launchChromium(),
  ]);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

/** The alpha of an element's computed background colour, and its backdrop filter. */
const glassOf = (locator: Locator) =>
  locator.evaluate((element) => {
    const style = getComputedStyle(element);
    const match = /rgba?\(([^)]+)\)/.exec(style.backgroundColor);
    const parts = match?.[1]?.split(',') ?? [];
    return { alpha: parts.length === 4 ? Number(parts[3]) : 1, filter: style.backdropFilter };
  });

describe('phone: the dock and the navigation data settings', () => {
  for (const theme of ['light', 'dark'] as const) {
    it(`reads clearly over the map and marks the expired cycle (${theme})`, { timeout: 120_000 }, async () => {
      const { context, page } = await openAppPage(browser, server, { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
      await page.evaluate((choice) => {
        localStorage.setItem('app:theme:v1', choice);
        // Over the coast of China, where coastlines and borders pass under the dock.
        localStorage.setItem('enroute:basemap:view', JSON.stringify({ center: [121, 31], zoom: 4.2 }));
      }, theme);
      await page.reload();
      await signIn(page, server.account);
      await waitForMapDrawn(page, 60_000);

      const dock = page.locator('[data-nv-mobile-nav]');
      for (const part of [dock.locator('.nv-mobile-nav__items'), dock.locator('.nv-mobile-nav__search')]) {
        const glass = await glassOf(part);
        expect(glass.alpha).toBeGreaterThanOrEqual(0.85);
        expect(glass.filter).toContain('blur');
      }
      await page.screenshot({ path: await screenshotPath(`phone-dock-${theme}-zh-CN`) });

      await dock.locator('[data-nv-nav-item="profile"]').click();
      const section = page.locator('[data-nv-settings-section="navdata"]');
      await section.locator('button').first().click();
      await expect(section.locator('[data-nv-airac-current]').textContent()).resolves.toBe('AIRAC 1310');
      await expect(section.locator('[data-nv-airac-expired]').textContent()).resolves.toBe(zhCN.settings.navdata.expiredBadge);
      await expect(section.locator('[data-nv-navdata-import] code').textContent()).resolves.toBe('crewdesk-server import xplane DIR');
      await section.scrollIntoViewIfNeeded();
      await page.screenshot({ path: await screenshotPath(`phone-settings-navdata-${theme}-zh-CN`) });

      await section.locator('[data-nv-airac-details]').click();
      const sheet = page.locator('[data-nv-floating-panel="airacDetailsPanel"]');
      await sheet.locator('[data-nv-airac-row="airport"] [data-nv-airac-marker="today"]').waitFor();
      await sheet.evaluate((element) => Promise.all(element.getAnimations().map((animation) => animation.finished)));
      await expect(glassOf(sheet)).resolves.toMatchObject({ alpha: 1 });
      // The airport row scrolls smoothly to today's cycle, thousands of pixels past the 2013 cycle.
      const scroller = sheet.locator('[data-nv-airac-row="airport"] .nv-airac-ruler__scroll');
      await page.waitForFunction(
        (element) =>
          new Promise<boolean>((resolve) => {
            const before = element.scrollLeft;
            setTimeout(() => resolve(before > 0 && element.scrollLeft === before), 200);
          }),
        await scroller.elementHandle(),
        { timeout: 20_000 },
      );
      await expect(sheet.locator('[data-nv-airac-row="enroute"] [data-nv-airac-marker]').first().getAttribute('data-nv-airac-marker')).resolves.toBe('expired');
      // Every marker's label box lies inside its ruler, and its text inside the box.
      const boxes = await sheet.locator('[data-nv-airac-marker]').evaluateAll((markers) =>
        markers.map((marker) => {
          const svg = marker.closest('svg')!;
          const rect = marker.querySelector('rect')!;
          const text = marker.querySelector('text')!;
          const box = { x: rect.x.baseVal.value, y: rect.y.baseVal.value, width: rect.width.baseVal.value };
          return {
            inside: box.x >= 0 && box.y >= 0 && box.x + box.width <= svg.width.baseVal.value,
            textFits: text.getComputedTextLength() <= box.width - 4,
          };
        }),
      );
      expect(boxes.length).toBeGreaterThanOrEqual(6);
      expect(boxes.every((box) => box.inside && box.textFits)).toBe(true);
      await page.screenshot({ path: await screenshotPath(`phone-airac-details-${theme}-zh-CN`) });
      await context.close();
    });
  }
});
