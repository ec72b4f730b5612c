import type { FilterSpecification, LayerSpecification, StyleSpecification, TerrainSpecification } from 'maplibre-gl';
import { applyStyleChanges, diffStyleSyncSignatures, styleSyncSignature, type StyleSyncInputs, type StyleTarget } from './mapStyleSync';

/** A layer of the document as this module edits it. */
interface EditableLayer {
  id: string;
  type: string;
  paint: Record<string, unknown>;
  layout?: Record<string, unknown>;
  filter?: unknown;
}

/** The document's edits through the synchroniser's operations. */
function documentTarget(style: StyleSpecification, layers: readonly EditableLayer[], terrain: { value: TerrainSpecification | null }): StyleTarget {
  const byId = new Map(layers.map((layer) => [layer.id, layer]));
  const layer = (id: string): EditableLayer => {
    const found = byId.get(id);
    if (!found) throw new Error(`style document has no layer ${id}`);
    return found;
  };
  return {
    getLayer: (id) => byId.get(id),
    getSource: (id) => style.sources[id],
    setLayoutProperty(id, name, value) {
      const target = layer(id);
      target.layout = { ...target.layout, [name]: value };
    },
    setPaintProperty(id, name, value) {
      const { paint } = layer(id);
      if (value === null || value === undefined) delete paint[name];
      else paint[name] = value;
    },
    setFilter(id, filter: FilterSpecification | null) {
      const target = layer(id);
      if (filter === null) delete target.filter;
      else target.filter = filter;
    },
    getTerrain: () => terrain.value,
    setTerrain(value) {
      terrain.value = value;
    },
  };
}

/**
 * The style document as the interface paints it, before the renderer gets it: the theme's (and
 * the preset's) paint tables, the group visibility, the airway and airport filters and the
 * terrain for `inputs`, exactly as the synchroniser would apply them to a freshly loaded map.
 * The paint the service sends is dropped: the interface's tables are the one source of paint,
 * so the first frame already has it and nothing depends on the service's colours. Ids,
 * sources, layout (but visibility) and the service's other filters stay as sent.
 */
export function themedStyleDocument(style: StyleSpecification, inputs: StyleSyncInputs): StyleSpecification {
  const layers = style.layers.map((source) => {
    const copy = { ...source, paint: {} } as unknown as EditableLayer;
    if (copy.layout) copy.layout = { ...copy.layout };
    return copy;
  });
  const terrain = { value: style.terrain ?? null };
  const everything = diffStyleSyncSignatures(null, styleSyncSignature(inputs));
  applyStyleChanges(documentTarget(style, layers, terrain), inputs, everything, style.terrain);

  const themed: StyleSpecification = { ...style, layers: layers as unknown as LayerSpecification[] };
  if (terrain.value) themed.terrain = terrain.value;
  else delete themed.terrain;
  return themed;
}
