import type { MapMouseEvent, MapTouchEvent } from 'maplibre-gl';
import { enrouteMapStore, type MapNotice } from '../../store/enrouteMapStore';
import { mapContextSearchRadius, type RadiusMap } from '../../utils/map/mapContextSearchRadius';
import { emitAppEvent } from '../events/appEventBus';

/** A finger held this long asks for a search. */
export const LONG_PRESS_MS = 550;
/** A finger that wanders further than this is panning, not pressing. */
export const LONG_PRESS_SLOP_PX = 12;
/** A second trigger within this time of an accepted one is ignored. */
export const CONTEXT_SEARCH_REPEAT_MS = 800;
/** After an accepted trigger a click does not dismiss the search (the release of the press). */
export const DISMISS_GRACE_MS = 320;
/** The event the search panel answers. */
export const CONTEXT_SEARCH_EVENT = 'nv-map-context-search';

type Handler<E> = (event: E) => void;

/** The part of the map the binding uses. */
export interface ContextSearchMap extends RadiusMap {
  on: ((type: 'contextmenu' | 'click', handler: Handler<MapMouseEvent>) => unknown) &
    ((type: 'touchstart' | 'touchmove' | 'touchend' | 'touchcancel', handler: Handler<MapTouchEvent>) => unknown);
  off: ((type: 'contextmenu' | 'click', handler: Handler<MapMouseEvent>) => unknown) &
    ((type: 'touchstart' | 'touchmove' | 'touchend' | 'touchcancel', handler: Handler<MapTouchEvent>) => unknown);
}

/** What the binding calls out to; tests pass their own. */
export interface ContextSearchBindingOptions {
  now?: () => number;
  /** Told when no listener took the search up (no search panel yet). */
  onUnanswered?: (notice: Omit<MapNotice, 'id'>) => void;
}

/**
 * Raises the search request. A listener that answers it calls `preventDefault()` on the event;
 * when none does, the request went nowhere and the user is told so at the point.
 */
function raiseContextSearch(detail: { lat: number; lon: number; radiusNm: number }): boolean {
  const event = new CustomEvent(CONTEXT_SEARCH_EVENT, { detail, cancelable: true });
  return !window.dispatchEvent(event);
}

/**
 * Binds the context search to `map`: a right-click, or a one-finger long press on touch
 * screens, asks for a search around the point with a radius matching the view; a plain click
 * dismisses the search. Returns the unbinding.
 */
export function bindMapContextSearch(map: ContextSearchMap, options: ContextSearchBindingOptions = {}): () => void {
  const now = options.now ?? (() => performance.now());
  const onUnanswered = options.onUnanswered ?? ((notice) => enrouteMapStore.getState().showMapNotice(notice));
  let lastAccepted = Number.NEGATIVE_INFINITY;
  let pressTimer: ReturnType<typeof setTimeout> | undefined;
  let pressStart: { x: number; y: number } | null = null;

  const trigger = (point: { x: number; y: number }, lngLat: { lng: number; lat: number }) => {
    const at = now();
    if (at - lastAccepted < CONTEXT_SEARCH_REPEAT_MS) return;
    lastAccepted = at;
    const radiusNm = mapContextSearchRadius(map, lngLat.lng, lngLat.lat);
    const answered = raiseContextSearch({ lat: lngLat.lat, lon: lngLat.lng, radiusNm });
    if (!answered) onUnanswered({ kind: 'contextSearchUnavailable', x: point.x, y: point.y });
  };

  const cancelPress = () => {
    clearTimeout(pressTimer);
    pressTimer = undefined;
    pressStart = null;
  };

  const onContextMenu: Handler<MapMouseEvent> = (event) => {
    event.originalEvent?.preventDefault();
    trigger(event.point, event.lngLat);
  };
  const onClick: Handler<MapMouseEvent> = () => {
    if (now() - lastAccepted < DISMISS_GRACE_MS) return;
    emitAppEvent('nv-map-context-search-dismiss');
  };
  const onTouchStart: Handler<MapTouchEvent> = (event) => {
    cancelPress();
    if (event.originalEvent.touches.length !== 1) return;
    pressStart = { x: event.point.x, y: event.point.y };
    const { point, lngLat } = event;
    pressTimer = setTimeout(() => {
      pressTimer = undefined;
      pressStart = null;
      trigger(point, lngLat);
    }, LONG_PRESS_MS);
  };
  const onTouchMove: Handler<MapTouchEvent> = (event) => {
    if (!pressStart) return;
    if (event.originalEvent.touches.length !== 1) return cancelPress();
    if (Math.hypot(event.point.x - pressStart.x, event.point.y - pressStart.y) > LONG_PRESS_SLOP_PX) cancelPress();
  };

  map.on('contextmenu', onContextMenu);
  map.on('click', onClick);
  map.on('touchstart', onTouchStart);
  map.on('touchmove', onTouchMove);
  map.on('touchend', cancelPress);
  map.on('touchcancel', cancelPress);
  return () => {
    cancelPress();
    map.off('contextmenu', onContextMenu);
    map.off('click', onClick);
    map.off('touchstart', onTouchStart);
    map.off('touchmove', onTouchMove);
    map.off('touchend', cancelPress);
    map.off('touchcancel', cancelPress);
  };
}
