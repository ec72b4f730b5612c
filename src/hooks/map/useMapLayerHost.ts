import type { GeoJSON } from 'geojson';
import type { AddLayerObject, Map as MapLibreMap, MapLayerEventType, MapEventType } from 'maplibre-gl';
import { useEffect, useRef } from 'react';
import { hasLayer, hasSource, removeLayersAndSource, setGeoJsonData } from '../../utils/map/mapLayerOps';

/** One event binding: the map event, optionally on one layer, and its handler. */
export interface MapLayerEventBinding {
  event: keyof MapLayerEventType | keyof MapEventType;
  layerId?: string;
  handler: (event: unknown) => void;
}

/** The layers of an overlay: a list, or a function of the map that yields one. */
export type MapLayerDefinitions = readonly AddLayerObject[] | ((map: MapLibreMap) => readonly AddLayerObject[]);

/** Optional hooks into the host's steps. */
export interface MapLayerHostCallbacks {
  eventBindings?: readonly MapLayerEventBinding[];
  /** Called before the source is added for the first time. */
  beforeEnsure?: (map: MapLibreMap) => void;
  /** Return true when the error is handled; otherwise the layers and source are removed again. */
  onEnsureError?: (error: unknown, map: MapLibreMap) => boolean | void;
  onSynced?: (map: MapLibreMap) => void;
  onCleared?: (map: MapLibreMap) => void;
}

/** What one synchronisation needs. */
export interface MapLayerHostOptions extends MapLayerHostCallbacks {
  sourceId: string;
  layers: MapLayerDefinitions;
  data: GeoJSON | null;
}

type BindableMap = {
  on: (event: string, layerOrHandler: unknown, handler?: unknown) => unknown;
  off: (event: string, layerOrHandler: unknown, handler?: unknown) => unknown;
};

function layerList(map: MapLibreMap, layers: MapLayerDefinitions): readonly AddLayerObject[] {
  return typeof layers === 'function' ? layers(map) : layers;
}

/** Removes the overlay's layers (last first) and its source, then reports it cleared. */
export function clearMapLayerHost(map: MapLibreMap, options: Pick<MapLayerHostOptions, 'sourceId' | 'layers' | 'onCleared'>): void {
  let ids: string[] = [];
  try {
    ids = layerList(map, options.layers).map((layer) => layer.id);
  } catch {
    // Layer definitions that cannot be built have nothing on the map to remove.
  }
  removeLayersAndSource(map, ids, options.sourceId);
  options.onCleared?.(map);
}

/**
 * Puts the data on the map: its source replaced or added, missing layers added in order, the
 * event bindings bound. Returns the function that unbinds them again.
 */
export function syncMapLayerHost(map: MapLibreMap, options: MapLayerHostOptions): () => void {
  if (options.data === null) {
    clearMapLayerHost(map, options);
    return () => undefined;
  }
  try {
    const layers = layerList(map, options.layers);
    if (hasSource(map, options.sourceId)) {
      if (!setGeoJsonData(map, options.sourceId, options.data)) throw new Error(`source ${options.sourceId} refused its data`);
    } else {
      options.beforeEnsure?.(map);
      map.addSource(options.sourceId, { type: 'geojson', data: options.data });
    }
    for (const layer of layers) if (!hasLayer(map, layer.id)) map.addLayer(layer);
  } catch (error) {
    if (options.onEnsureError?.(error, map) !== true) clearMapLayerHost(map, options);
    return () => undefined;
  }

  const bindable = map as unknown as BindableMap;
  const bound: MapLayerEventBinding[] = [];
  for (const binding of options.eventBindings ?? []) {
    if (binding.layerId !== undefined && !hasLayer(map, binding.layerId)) continue;
    if (binding.layerId === undefined) bindable.on(binding.event, binding.handler);
    else bindable.on(binding.event, binding.layerId, binding.handler);
    bound.push(binding);
  }
  options.onSynced?.(map);
  return () => {
    for (const binding of bound) {
      try {
        if (binding.layerId === undefined) bindable.off(binding.event, binding.handler);
        else bindable.off(binding.event, binding.layerId, binding.handler);
      } catch {
        // The map is gone already.
      }
    }
  };
}

/**
 * Keeps one GeoJSON source and its layers in step with `data` on `map` once its style is
 * loaded; removes them when the data becomes null, when the map goes away and on unmount.
 */
export function useMapLayerHost(
  map: MapLibreMap | null,
  styleLoaded: boolean,
  sourceId: string,
  layers: MapLayerDefinitions,
  data: GeoJSON | null,
  callbacks: MapLayerHostCallbacks = {},
): void {
  const callbacksRef = useRef(callbacks);
  callbacksRef.current = callbacks;
  const layersRef = useRef(layers);
  layersRef.current = layers;

  useEffect(() => {
    if (!map || !styleLoaded) return;
    const unbind = syncMapLayerHost(map, {
      sourceId,
      layers,
      data,
      eventBindings: callbacksRef.current.eventBindings,
      beforeEnsure: (target) => callbacksRef.current.beforeEnsure?.(target),
      onEnsureError: (error, target) => callbacksRef.current.onEnsureError?.(error, target),
      onSynced: (target) => callbacksRef.current.onSynced?.(target),
      onCleared: (target) => callbacksRef.current.onCleared?.(target),
    });
    return unbind;
  }, [map, styleLoaded, sourceId, layers, data]);

  // Removal when the map goes away, the source changes or the view ends.
  useEffect(() => {
    if (!map || !styleLoaded) return;
    return () => clearMapLayerHost(map, { sourceId, layers: layersRef.current, onCleared: (target) => callbacksRef.current.onCleared?.(target) });
  }, [map, styleLoaded, sourceId]);
}
