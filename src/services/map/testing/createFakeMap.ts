import type { Map as MapLibreMap, TerrainSpecification } from 'maplibre-gl';

/** A layer as the fake map keeps it. */
export interface FakeLayer {
  id: string;
  type: string;
  source?: string;
  layout: Record<string, unknown>;
  paint: Record<string, unknown>;
  filter: unknown;
}

/** A map stand-in holding layers, sources, images and terrain, recording what was asked of it. */
export interface FakeMap {
  layers: Map<string, FakeLayer>;
  sources: Map<string, { type: string; data?: unknown }>;
  images: Map<string, { sdf: boolean }>;
  terrain: TerrainSpecification | null;
  repaints: number;
  refreshedSources: string[];
  /** Every setter call, as "method id property". */
  calls: string[];
  fire: (type: string, event?: unknown) => void;
  /** The fake as the renderer type, for code that takes a map handle. */
  asMap: () => MapLibreMap;
}

/** Layer ids with their types; ids without a type become fill layers. */
export type FakeLayerSpec = string | { id: string; type: string; source?: string };

/** A fake map with the given layers (and one source per layer source named) and sources. */
export function createFakeMap(layerSpecs: readonly FakeLayerSpec[] = [], sourceIds: readonly string[] = []): FakeMap {
  const layers = new Map<string, FakeLayer>();
  const sources = new Map<string, { type: string; data?: unknown }>();
  const images = new Map<string, { sdf: boolean }>();
  const listeners = new Map<string, Set<(event: unknown) => void>>();
  for (const spec of layerSpecs) {
    const { id, type, source } = typeof spec === 'string' ? { id: spec, type: 'fill', source: undefined } : spec;
    layers.set(id, { id, type, source, layout: {}, paint: {}, filter: undefined });
  }
  for (const id of sourceIds) sources.set(id, { type: 'vector' });

  const fake: FakeMap = {
    layers,
    sources,
    images,
    terrain: null,
    repaints: 0,
    refreshedSources: [],
    calls: [],
    fire(type, event = {}) {
      for (const listener of [...(listeners.get(type) ?? [])]) listener(event);
    },
    asMap: () => map as unknown as MapLibreMap,
  };

  const requireLayer = (id: string): FakeLayer => {
    const layer = layers.get(id);
    if (!layer) throw new Error(`no layer ${id}`);
    return layer;
  };

  const map = {
    getLayer: (id: string) => layers.get(id),
    getSource: (id: string) => {
      const source = sources.get(id);
      if (!source) return undefined;
      return {
        type: source.type,
        setData: (data: unknown) => {
          source.data = data;
        },
      };
    },
    addSource(id: string, spec: { type: string; data?: unknown }) {
      if (sources.has(id)) throw new Error(`source ${id} exists`);
      sources.set(id, { type: spec.type, data: spec.data });
      fake.calls.push(`addSource ${id}`);
    },
    removeSource(id: string) {
      if ([...layers.values()].some((layer) => layer.source === id)) throw new Error(`source ${id} in use`);
      sources.delete(id);
      fake.calls.push(`removeSource ${id}`);
    },
    addLayer(spec: { id: string; type: string; source?: string }) {
      if (layers.has(spec.id)) throw new Error(`layer ${spec.id} exists`);
      if (spec.source && !sources.has(spec.source)) throw new Error(`no source ${spec.source}`);
      layers.set(spec.id, { id: spec.id, type: spec.type, source: spec.source, layout: {}, paint: {}, filter: undefined });
      fake.calls.push(`addLayer ${spec.id}`);
    },
    removeLayer(id: string) {
      requireLayer(id);
      layers.delete(id);
      fake.calls.push(`removeLayer ${id}`);
    },
    setLayoutProperty(id: string, name: string, value: unknown) {
      requireLayer(id).layout[name] = value;
      fake.calls.push(`layout ${id} ${name}`);
    },
    setPaintProperty(id: string, name: string, value: unknown) {
      requireLayer(id).paint[name] = value;
      fake.calls.push(`paint ${id} ${name}`);
    },
    setFilter(id: string, filter: unknown) {
      requireLayer(id).filter = filter;
      fake.calls.push(`filter ${id}`);
    },
    getTerrain: () => fake.terrain,
    setTerrain(terrain: TerrainSpecification | null) {
      if (terrain && !sources.has(terrain.source)) throw new Error(`no terrain source ${terrain.source}`);
      fake.terrain = terrain;
      fake.calls.push(`terrain ${terrain ? terrain.source : 'off'}`);
    },
    triggerRepaint() {
      fake.repaints += 1;
    },
    refreshTiles(id: string) {
      fake.refreshedSources.push(id);
    },
    getCenter: () => ({ lng: 0, lat: 0 }),
    getZoom: () => 8,
    getBearing: () => 0,
    getPitch: () => 0,
    jumpTo: () => undefined,
    hasImage: (id: string) => images.has(id),
    addImage(id: string, _image: unknown, options?: { sdf?: boolean }) {
      if (images.has(id)) throw new Error(`image ${id} exists`);
      images.set(id, { sdf: options?.sdf === true });
    },
    getCanvas: () => ({ style: {} as CSSStyleDeclaration }),
    on(type: string, layerOrListener: unknown, maybeListener?: unknown) {
      const listener = (typeof layerOrListener === 'function' ? layerOrListener : maybeListener) as (event: unknown) => void;
      const set = listeners.get(type) ?? new Set();
      set.add(listener);
      listeners.set(type, set);
    },
    off(type: string, layerOrListener: unknown, maybeListener?: unknown) {
      const listener = (typeof layerOrListener === 'function' ? layerOrListener : maybeListener) as (event: unknown) => void;
      listeners.get(type)?.delete(listener);
    },
  };
  return fake;
}
