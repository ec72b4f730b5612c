import type { FeatureCollection } from 'geojson';
import type { AddLayerObject } from 'maplibre-gl';
import { describe, expect, it, vi } from 'vitest';
import { createFakeMap } from '../../services/map/testing/createFakeMap';
import { syncMapLayerHost, type MapLayerHostOptions } from './useMapLayerHost';

function createLayers(): AddLayerObject[] {
  return [
    { id: 'nv-test-line', type: 'line', source: 'nv-test-source' },
    { id: 'nv-test-label', type: 'symbol', source: 'nv-test-source' },
  ];
}

function createData(name: string): FeatureCollection {
  return { type: 'FeatureCollection', features: [{ type: 'Feature', properties: { name }, geometry: { type: 'Point', coordinates: [0, 0] } }] };
}

function createOptions(patch: Partial<MapLayerHostOptions> = {}): MapLayerHostOptions {
  return { sourceId: 'nv-test-source', layers: createLayers(), data: createData('a'), ...patch };
}

describe('map layer host', () => {
  it('adds the source and layers in order, later replaces the data and restores a missing layer', () => {
    const map = createFakeMap();
    const onSynced = vi.fn();
    syncMapLayerHost(map.asMap(), createOptions({ onSynced }));
    expect(map.calls).toEqual(['addSource nv-test-source', 'addLayer nv-test-line', 'addLayer nv-test-label']);
    map.layers.delete('nv-test-label');
    syncMapLayerHost(map.asMap(), createOptions({ data: createData('b'), onSynced }));
    expect(map.sources.get('nv-test-source')?.data).toEqual(createData('b'));
    expect(map.calls.slice(3)).toEqual(['addLayer nv-test-label']);
    expect(onSynced).toHaveBeenCalledTimes(2);
  });

  it('null data removes the layers last first, then the source', () => {
    const map = createFakeMap();
    const onCleared = vi.fn();
    syncMapLayerHost(map.asMap(), createOptions());
    syncMapLayerHost(map.asMap(), createOptions({ data: null, onCleared }));
    expect(map.calls.slice(3)).toEqual(['removeLayer nv-test-label', 'removeLayer nv-test-line', 'removeSource nv-test-source']);
    expect(onCleared).toHaveBeenCalledTimes(1);
  });

  it('a failed add removes what was added unless the error callback handles it', () => {
    const broken = [...createLayers(), { id: 'nv-test-bad', type: 'fill', source: 'nv-missing' } as AddLayerObject];
    const unhandled = createFakeMap();
    const onEnsureError = vi.fn(() => false);
    syncMapLayerHost(unhandled.asMap(), createOptions({ layers: broken, onEnsureError }));
    expect(onEnsureError).toHaveBeenCalledTimes(1);
    expect([...unhandled.layers.keys(), ...unhandled.sources.keys()]).toEqual([]);

    const handled = createFakeMap();
    syncMapLayerHost(handled.asMap(), createOptions({ layers: broken, onEnsureError: () => true }));
    expect([...handled.layers.keys()]).toEqual(['nv-test-line', 'nv-test-label']);
  });

  it('binds only the events whose layer exists and unbinds them on the next round', () => {
    const map = createFakeMap();
    const onLine = vi.fn();
    const onMissing = vi.fn();
    const unbind = syncMapLayerHost(
      map.asMap(),
      createOptions({
        eventBindings: [
          { event: 'click', layerId: 'nv-test-line', handler: onLine },
          { event: 'click', layerId: 'nv-test-gone', handler: onMissing },
        ],
      }),
    );
    map.fire('click');
    expect(onLine).toHaveBeenCalledTimes(1);
    expect(onMissing).not.toHaveBeenCalled();
    unbind();
    map.fire('click');
    expect(onLine).toHaveBeenCalledTimes(1);
  });
});
