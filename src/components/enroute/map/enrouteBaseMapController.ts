import type { Map as MapLibreMap, StyleSpecification } from 'maplibre-gl';
import workerUrl from 'maplibre-gl/dist/maplibre-gl-worker.mjs?url';
import { setAppSplashText } from '../../../boot/appSplash';
import { BUILD_ENV } from '../../../configs/app/buildEnv';
import { STYLE_IMAGES } from '../../../configs/map/styleImages';
import { hasValidSession, whenSessionReady } from '../../../services/api/auth/tokenManager';
import { mapMaplibre } from '../../../services/api/services/search';
import { SAVED_VIEW_STORAGE_KEY, parseSavedView } from '../../../utils/map/enrouteMapPreferences';
import { bindMapContextSearch } from '../../../services/map/mapContextSearchBinding';
import { unavailableGroupsOfStyle } from '../../../services/map/mapDataAvailability';
import { createStyleLoadController, type StyleLoadSteps } from '../../../services/map/mapStyleLoader';
import { styleFromEnvelope } from '../../../services/map/mapStylePayload';
import { createMapStyleSynchroniser, type StyleSyncInputs } from '../../../services/map/mapStyleSync';
import { loadStyleImages, registerStyleImages } from '../../../services/map/styleImageLoader';
import { themedStyleDocument } from '../../../services/map/themedStyleDocument';
import { appInitStore } from '../../../store/appInitStore';
import { appThemeStore } from '../../../store/appThemeStore';
import { bootSplashStore } from '../../../store/bootSplashStore';
import { enrouteMapStore, type EnrouteMapState } from '../../../store/enrouteMapStore';
import { abortReason } from '../../../utils/async/abortReason';
import { safeStorage } from '../../../utils/dom/safeStorage';

/** The element id of the map container. */
export const BASE_MAP_CONTAINER_ID = 'enroute-chart-basemap';
/** Where the map opens without a saved view. */
export const DEFAULT_CENTER: [number, number] = [116.4074, 39.9042];
export const DEFAULT_ZOOM = 8;
export const MAX_ZOOM = 16;
/** Resizes wait for this much quiet. */
export const RESIZE_DEBOUNCE_MS = 220;
/** The boot splash status while the map is created. */
export const INITIALIZING_SPLASH_TEXT = 'Initializing workspace...';

const EMPTY_STYLE: StyleSpecification = { version: 8, sources: {}, layers: [] };
/** Renderer errors outside style loading are expected (a missing tile, a refused property); a few are logged. */
const LOGGED_RENDERER_ERRORS = 10;

/** What the view learns from the map. */
export interface EnrouteBaseMapEvents {
  onBannerChange: (visible: boolean) => void;
}

/** The running map: its retry for the failure banner and its disposal. */
export interface EnrouteBaseMapHandle {
  retry: () => void;
  dispose: () => void;
}

function syncInputs(state: EnrouteMapState): StyleSyncInputs {
  return {
    theme: state.theme,
    preset: state.preset,
    overrides: state.overrides,
    airportCategories: state.airportCategories,
    airwayBand: state.airwayBand,
    unavailable: state.unavailableGroups,
  };
}

/**
 * The style without its camera: the renderer moves an untouched map to a style's centre and
 * zoom when the style loads, which would override the saved view.
 */
function withoutCamera(style: StyleSpecification): StyleSpecification {
  const copy: Partial<StyleSpecification> & Record<string, unknown> = { ...style };
  for (const key of ['center', 'zoom', 'bearing', 'pitch', 'roll']) delete copy[key];
  return copy as StyleSpecification;
}

function errorText(event: unknown): string {
  const error = (event as { error?: unknown } | null)?.error;
  if (error instanceof Error) return error.message;
  return typeof error === 'string' && error ? error : 'renderer error';
}

/**
 * Creates the enroute map in `container` and boots it: the style loads once the session is
 * ready (at once with a valid session, else after sign-in), the store drives the synchroniser,
 * and the boot sequence learns when the map boot is finished.
 */
export function startEnrouteBaseMap(container: HTMLElement, events: EnrouteBaseMapEvents): EnrouteBaseMapHandle {
  const cleanups: (() => void)[] = [];
  let disposed = false;
  let map: MapLibreMap | null = null;
  let retry = () => undefined as void;

  setAppSplashText(INITIALIZING_SPLASH_TEXT);

  const finishBoot = () => {
    const splash = bootSplashStore.getState();
    if (splash.mapBootFinished) return;
    performance.mark?.('nv-map-boot-finished');
    splash.markMapBootFinished();
  };

  const boot = async () => {
    const maplibre = await import('maplibre-gl');
    if (disposed) return;
    maplibre.setWorkerUrl(workerUrl);

    const created = new maplibre.Map({
      container,
      style: EMPTY_STYLE,
      center: DEFAULT_CENTER,
      zoom: DEFAULT_ZOOM,
      attributionControl: false,
      maplibreLogo: true,
      logoPosition: 'bottom-right',
      trackResize: false,
    });
    map = created;
    // No renderer attribution: the credit line is the interface's own (components/enroute/MapCredits),
    // built from the back-end's list of sources, since the style's attribution texts would name
    // services this installation does not use.
    const savedView = parseSavedView(safeStorage.read(SAVED_VIEW_STORAGE_KEY));
    if (savedView) created.jumpTo(savedView);
    created.setMaxZoom(MAX_ZOOM);
    cleanups.push(bindMapContextSearch(created));

    const saveView = () => {
      const center = created.getCenter();
      safeStorage.write(SAVED_VIEW_STORAGE_KEY, JSON.stringify({ center: [center.lng, center.lat], zoom: created.getZoom() }));
    };
    created.on('moveend', saveView);
    created.on('zoomend', saveView);
    cleanups.push(() => {
      created.off('moveend', saveView);
      created.off('zoomend', saveView);
    });

    // Tests and benchmarks wait on the renderer's own idle event through this counter.
    let idleCount = 0;
    created.on('idle', () => {
      idleCount += 1;
      container.dataset.nvMapIdle = String(idleCount);
    });

    let loggedErrors = 0;
    created.on('error', (event) => {
      if (loggedErrors >= LOGGED_RENDERER_ERRORS) return;
      loggedErrors += 1;
      console.info('[enrouteMap] renderer:', errorText(event));
    });

    let resizeTimer: ReturnType<typeof setTimeout> | undefined;
    const scheduleResize = () => {
      clearTimeout(resizeTimer);
      resizeTimer = setTimeout(() => {
        if (disposed || container.clientWidth === 0 || container.clientHeight === 0) return;
        created.resize();
      }, RESIZE_DEBOUNCE_MS);
    };
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(scheduleResize);
    observer?.observe(container);
    window.addEventListener('resize', scheduleResize);
    cleanups.push(() => {
      clearTimeout(resizeTimer);
      observer?.disconnect();
      window.removeEventListener('resize', scheduleResize);
    });

    const synchroniser = createMapStyleSynchroniser();
    const runSync = () => {
      const state = enrouteMapStore.getState();
      if (disposed || state.map !== created || !state.mapStyleLoaded) return;
      synchroniser.sync(created, syncInputs(state));
    };
    // The inputs the document being loaded was painted with; after its load the synchroniser
    // applies only what changed since (a theme or preset switch), never the paint again.
    let documentInputs: StyleSyncInputs | null = null;
    created.on('style.load', () => {
      if (documentInputs) synchroniser.markApplied(created, documentInputs);
      else synchroniser.reset(created);
      runSync();
    });
    cleanups.push(enrouteMapStore.subscribe(runSync));

    const steps: StyleLoadSteps = {
      setSplashText: setAppSplashText,
      loadImages: (signal) => loadStyleImages(STYLE_IMAGES, signal),
      fetchStyle: async (signal) => styleFromEnvelope(await mapMaplibre({ signal })),
      applyStyle: (style, signal) =>
        new Promise<void>((resolve, reject) => {
          const settle = (outcome: () => void) => {
            created.off('style.load', onLoad);
            created.off('error', onError);
            signal.removeEventListener('abort', onAbort);
            outcome();
          };
          const onLoad = () => settle(resolve);
          const onError = (event: unknown) => settle(() => reject(new Error(errorText(event))));
          const onAbort = () => settle(() => reject(abortReason(signal)));
          created.once('style.load', onLoad);
          created.once('error', onError);
          signal.addEventListener('abort', onAbort, { once: true });
          synchroniser.setTerrainBlock(created, style.terrain);
          enrouteMapStore.getState().setUnavailableGroups(unavailableGroupsOfStyle(style, BUILD_ENV.services.imageryTileUrl));
          // The interface owns the paint: the document arrives at the renderer already painted
          // for the current preset and the application theme (which the store takes on at the
          // load), so the first frame is right.
          documentInputs = { ...syncInputs(enrouteMapStore.getState()), theme: appThemeStore.getState().theme };
          created.setStyle(themedStyleDocument(withoutCamera(style), documentInputs), { diff: false });
        }),
      registerImages: (images) => registerStyleImages(created, images),
    };
    const loader = createStyleLoadController(steps, {
      onLoaded() {
        performance.mark?.('nv-map-style-loaded');
        scheduleResize();
        enrouteMapStore.getState().setTheme(appThemeStore.getState().theme);
        enrouteMapStore.getState().setMapStyleLoaded(true);
        // The idle count restarts with the style: one idle from here on means the style is drawn.
        idleCount = 0;
        container.dataset.nvMapIdle = '0';
        container.dataset.nvMapStyleLoaded = 'true';
        events.onBannerChange(false);
        finishBoot();
      },
      onFailed() {
        events.onBannerChange(true);
        finishBoot();
      },
    });
    cleanups.push(() => loader.dispose());
    retry = () => {
      events.onBannerChange(false);
      loader.start();
    };

    enrouteMapStore.getState().setMap(created);

    await whenSessionReady();
    if (disposed) return;
    if (hasValidSession() || appInitStore.getState().renderMode === 'app') {
      loader.start();
    } else {
      // Sign-in comes first: the sign-in view must not wait for the map.
      finishBoot();
      const stop = appInitStore.subscribe(() => {
        if (appInitStore.getState().renderMode !== 'app') return;
        stop();
        loader.start();
      });
      cleanups.push(stop);
    }
  };
  // Without the renderer (its code failed to load, or no WebGL context) the banner says so and
  // the boot goes on, so that the splash does not wait for its fallback.
  boot().catch((error: unknown) => {
    if (disposed) return;
    console.error('[enrouteMap] the map could not be created:', error);
    // Nothing of the map exists to retry with; a reload fetches the renderer again.
    retry = () => window.location.reload();
    events.onBannerChange(true);
    finishBoot();
  });

  return {
    retry: () => retry(),
    dispose() {
      disposed = true;
      for (const cleanup of cleanups.splice(0).reverse()) cleanup();
      const state = enrouteMapStore.getState();
      state.setMapStyleLoaded(false);
      if (state.map === map) state.setMap(null);
      map?.remove();
      map = null;
    },
  };
}
