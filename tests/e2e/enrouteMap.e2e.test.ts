import path from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  AIRPORT_LAYER_ID,
  AIRWAY_LAYER_IDS,
  DEM_LAYER_IDS,
  LAND_LAYER_IDS,
  LAYER_GROUPS,
  PARK_OUTLINE_LAYER_ID,
} from '../../src/configs/map/enrouteMapLayers';
import { IFR_PAINT_TABLES, THEME_PAINT_TABLES, VFR_PAINT_TABLES } from '../../src/configs/map/enrouteMapPaint';
import { styleFromEnvelope } from '../../src/services/map/mapStylePayload';
import { paintPropertyFitsLayerType } from '../../src/services/map/mapStyleSync';
import { openAppPage, signIn } from './support/appPage';
import { launchChromium } from './support/browser';
import { startCrewDeskServer, type CrewDeskServer } from './support/crewdeskServer';
import { afterMapIdle, colourShare, differingShare, savedMapView, waitForMapDrawn, waitForMapStyle, type PixelRegion } from './support/mapPage';
import { repoRoot, screenshotPath } from './support/paths';

const FIXTURES = path.join(repoRoot, 'tests', 'fixtures', 'xplane');
/** Shanghai Pudong (ZSPD) from the fixture data: the centre of runway 17/35. */
const ZSPD_RUNWAY: [number, number] = [121.7936, 31.1441];
/** The airport moving-map runway fill of the interface's day paint. */
const AMM_RUNWAY_COLOUR: [number, number, number] = [0x5b, 0x67, 0x70];
/** The map area clear of the navigation bar and the toolbar at 1280 × 800. */
const MAP_AREA: PixelRegion = { x: 60, y: 0, width: 1200, height: 640 };

let browser: Browser;
let server: CrewDeskServer;

beforeAll(async () => {
  [server, browser] = await Promise.all([
    startCrewDeskServer({ imports: { xplane: ['apt.dat', 'nav.dat', 'fix.dat', 'awy.dat'].map((file) => path.join(FIXTURES, file)) }, basemap: true }),
    launchChromium(),
  ]);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

/** A signed-in page whose map opens at `view`. */
async function openSignedIn(view: { center: [number, number]; zoom: number }): Promise<{ context: BrowserContext; page: Page }> {
  const opened = await openAppPage(browser, server, { locale: 'en-US' });
  // The map reads its saved view once, when it is created.
  await opened.page.evaluate((saved) => localStorage.setItem('enroute:basemap:view', JSON.stringify(saved)), view);
  await opened.page.reload();
  await signIn(opened.page, server.account);
  await waitForMapDrawn(opened.page);
  return opened;
}

async function shot(page: Page, name: string): Promise<Buffer> {
  return page.screenshot({ path: await screenshotPath(name) });
}

describe('enroute map', () => {
  it('boots after sign-in, and with a stored session ends the splash only once its style is in', async () => {
    const { context, page } = await openAppPage(browser, server, { locale: 'en-US' });
    await signIn(page, server.account);
    await waitForMapStyle(page);
    expect(server.requests().some((request) => request.path === '/crewdesk-api/map/maplibre' && request.status === 200)).toBe(true);
    await expect(page.locator('[data-nv-map-load-failed]').count()).resolves.toBe(0);

    await page.reload();
    await page.locator('#boot-splash').waitFor({ state: 'detached' });
    const styleLoadedWhenSplashWent = await page.evaluate(
      () => (document.getElementById('enroute-chart-basemap') as HTMLElement).dataset.nvMapStyleLoaded === 'true',
    );
    expect(styleLoadedWhenSplashWent).toBe(true);
    await context.close();
  });

  it('redraws for another preset and for the night theme', async () => {
    const { context, page } = await openSignedIn({ center: [121.6, 31.2], zoom: 9 });
    const ifrHigh = await shot(page, 'enroute-ifr-high-day');

    await afterMapIdle(page, async () => {
      await page.locator('[data-nv-map-toolbar="preset"]').click();
      await page.locator('[data-nv-map-menu-item="preset:vfr_detailed"]').click();
    });
    const vfrDetailed = await shot(page, 'enroute-vfr-detailed-day');
    expect(await differingShare(page, ifrHigh, vfrDetailed, MAP_AREA)).toBeGreaterThan(0.2);

    await afterMapIdle(page, () => page.locator('[data-nv-nav-item="theme"]').click());
    const night = await shot(page, 'enroute-vfr-detailed-night');
    expect(await differingShare(page, vfrDetailed, night, MAP_AREA)).toBeGreaterThan(0.5);
    // The night land colour covers most of the map.
    expect(await colourShare(page, night, [0x12, 0x16, 0x1d], 4, MAP_AREA)).toBeGreaterThan(0.3);
    await context.close();
  });

  it('zooming onto a fixture airport shows its runways', async () => {
    const { context, page } = await openSignedIn({ center: ZSPD_RUNWAY, zoom: 9 });
    const far = await shot(page, 'enroute-zspd-zoom-9');
    expect(await colourShare(page, far, AMM_RUNWAY_COLOUR, 6, MAP_AREA)).toBeLessThan(0.0002);

    await page.locator('#enroute-chart-basemap canvas').focus();
    for (let step = 0; step < 5; step += 1) {
      await afterMapIdle(page, () => page.keyboard.press('Equal'));
    }
    expect((await savedMapView(page))?.zoom).toBeGreaterThanOrEqual(13.9);
    const near = await shot(page, 'enroute-zspd-zoom-14');
    expect(await colourShare(page, near, AMM_RUNWAY_COLOUR, 6, MAP_AREA)).toBeGreaterThan(0.002);
    await context.close();
  });
});

/**
 * Interface layer ids the served style may lack, and why. Everything else the interface's layer
 * and paint tables name must be served, so that a renamed or dropped layer cannot go unnoticed.
 */
const OPTIONAL_LAYERS: readonly { reason: string; ids: readonly string[] }[] = [
  { reason: 'elevation: drawn only when an elevation grid is imported', ids: [DEM_LAYER_IDS.colorRelief, DEM_LAYER_IDS.hillshade] },
  { reason: 'imagery: drawn only when an imagery tile service is configured', ids: LAYER_GROUPS.satellite_imagery },
  {
    reason:
      'detailed base map: the Natural Earth and GSHHG base map holds no raster relief, land cover, roads, buildings or labels, ' +
      'so the server builds none of these layers of the detailed (OpenMapTiles) scheme',
    ids: [
      DEM_LAYER_IDS.naturalEarth,
      ...LAND_LAYER_IDS,
      PARK_OUTLINE_LAYER_ID,
      'waterway_tunnel',
      'waterway_other',
      'boundary_disputed',
      ...LAYER_GROUPS.base_built,
      ...LAYER_GROUPS.base_roads,
      ...LAYER_GROUPS.base_labels_roads,
      ...LAYER_GROUPS.base_labels_places,
    ],
  },
  {
    reason: 'airspace and grid MORA: no such data is imported yet',
    ids: [...LAYER_GROUPS.airspace_controlled, ...LAYER_GROUPS.airspace_restrictive, ...LAYER_GROUPS.airspace_fir_uir, ...LAYER_GROUPS.grid_mora],
  },
  {
    reason:
      'airport layouts: drawn only where the imported layouts hold such features; the fixture airports have no boundary, ' +
      'taxiway centre lines, markings, taxiway names or signs, and no layout source has hangars, fuel stations or terminal buildings',
    ids: [
      'aeroway_taxiway',
      'amm-airport',
      'amm-airport-outline',
      'amm-taxiway-line',
      'amm-park-line',
      'amm-taxiway-label',
      'amm-hangars',
      'amm-hangars-label',
      'amm-fuel-station',
      'amm-fuel-station-label',
      'amm-terminal-base',
      'amm-taxiway-sign',
    ],
  },
];

/** Every layer id the interface addresses: its groups, its special ids and every row of its paint tables. */
function interfaceLayerIds(): Set<string> {
  const tables = [THEME_PAINT_TABLES, IFR_PAINT_TABLES, VFR_PAINT_TABLES].flatMap((byTheme) => [byTheme.light, byTheme.dark]);
  return new Set([
    ...Object.values(LAYER_GROUPS).flat(),
    ...AIRWAY_LAYER_IDS,
    AIRPORT_LAYER_ID,
    ...Object.values(DEM_LAYER_IDS),
    PARK_OUTLINE_LAYER_ID,
    ...tables.flatMap((table) => Object.keys(table)),
  ]);
}

describe('served style and the interface tables', () => {
  it('name the same layers, and the interface paints everything the server would', async () => {
    const served = styleFromEnvelope(await server.getClientApi('/map/maplibre')).layers;
    const servedIds = new Set(served.map((layer) => layer.id));
    const named = interfaceLayerIds();
    const optional = new Set(OPTIONAL_LAYERS.flatMap((entry) => entry.ids));

    expect([...named].filter((id) => !servedIds.has(id) && !optional.has(id)), 'named by the interface, missing from the style').toEqual([]);
    expect([...servedIds].filter((id) => !named.has(id)), 'served, unknown to the interface').toEqual([]);
    expect([...optional].filter((id) => !named.has(id)), 'optional, yet named nowhere').toEqual([]);

    // The interface replaces the served paint wholesale, so its row must cover every property
    // the server paints, with properties the served layer's type takes.
    for (const theme of ['light', 'dark'] as const) {
      for (const layer of served) {
        const row = THEME_PAINT_TABLES[theme][layer.id] ?? {};
        const servedPaint = Object.keys(('paint' in layer ? layer.paint : undefined) ?? {});
        expect(servedPaint.filter((property) => !(property in row)), `${theme} ${layer.id}: unpainted`).toEqual([]);
        expect(Object.keys(row).filter((property) => !paintPropertyFitsLayerType(layer.type, property)), `${theme} ${layer.id}: foreign`).toEqual([]);
      }
    }
  });
});
