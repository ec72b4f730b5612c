import type { GeoJSONSource, Map as MapLibreMap, Source } from 'maplibre-gl';
import type { GeoJSON } from 'geojson';

/** The part of the map handle these helpers use. */
export type LayerOpsMap = Pick<MapLibreMap, 'getLayer' | 'getSource' | 'removeLayer' | 'removeSource' | 'getCanvas'>;

/** True when the map has a layer `id`. */
export function hasLayer(map: LayerOpsMap, id: string): boolean {
  try {
    return map.getLayer(id) !== undefined;
  } catch {
    return false;
  }
}

/** True when the map has a source `id`. */
export function hasSource(map: LayerOpsMap, id: string): boolean {
  return getSource(map, id) !== null;
}

/** The source `id`, or null when absent. */
export function getSource(map: LayerOpsMap, id: string): Source | null {
  try {
    return map.getSource(id) ?? null;
  } catch {
    return null;
  }
}

/** Removes layer `id` if it is there. */
export function removeLayerIfPresent(map: LayerOpsMap, id: string): void {
  try {
    if (map.getLayer(id)) map.removeLayer(id);
  } catch {
    // The renderer refused; the layer goes with the next style load.
  }
}

/** Removes source `id` if it is there. */
export function removeSourceIfPresent(map: LayerOpsMap, id: string): void {
  try {
    if (map.getSource(id)) map.removeSource(id);
  } catch {
    // A layer still uses it, or the style is gone.
  }
}

/** Removes the layers, last first (later layers may depend on earlier ones), then their source. */
export function removeLayersAndSource(map: LayerOpsMap, layerIds: readonly string[], sourceId: string): void {
  for (let index = layerIds.length - 1; index >= 0; index -= 1) removeLayerIfPresent(map, layerIds[index]!);
  removeSourceIfPresent(map, sourceId);
}

/** Replaces a GeoJSON source's data; false when the source is absent or refuses. */
export function setGeoJsonData(map: LayerOpsMap, sourceId: string, data: GeoJSON | string): boolean {
  const source = getSource(map, sourceId) as Partial<GeoJSONSource> | null;
  if (!source || typeof source.setData !== 'function') return false;
  try {
    // The renderer reports a failed update as an 'error' event; this promise only says when it is applied.
    void source.setData(data);
    return true;
  } catch {
    return false;
  }
}

/** Sets the cursor over the map canvas ("" restores the default). */
export function setMapCursor(map: LayerOpsMap, cursor: string): void {
  try {
    map.getCanvas().style.cursor = cursor;
  } catch {
    // No canvas any more.
  }
}
