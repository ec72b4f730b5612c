// Evaluates one layout or paint property of a layer in a MapLibre style document for a
// feature, with MapLibre's own expression engine, and prints the value as JSON (an image
// name for image properties). Used by the map API tests.
//   node map_style_eval.mjs STYLE.json LAYER_ID layout|paint PROPERTY FEATURE_PROPERTIES_JSON [ZOOM]
import { readFileSync } from 'node:fs';
import { createPropertyExpression, latest } from '@maplibre/maplibre-gl-style-spec';

const [file, layerId, kind, property, featureJson, zoomText] = process.argv.slice(2);
if (!file || !layerId || !kind || !property || !featureJson) {
  console.error('usage: node map_style_eval.mjs STYLE.json LAYER_ID layout|paint PROPERTY FEATURE_PROPERTIES_JSON [ZOOM]');
  process.exit(2);
}
const style = JSON.parse(readFileSync(file, 'utf8'));
const index = style.layers.findIndex((l) => l.id === layerId);
if (index < 0) {
  console.error(`no layer ${layerId}`);
  process.exit(1);
}
const layer = style.layers[index];
const spec = latest[`${kind}_${layer.type}`]?.[property];
if (!spec) {
  console.error(`no ${kind} property ${property} for a ${layer.type} layer`);
  process.exit(1);
}
const value = layer[kind]?.[property] ?? spec.default;
const parsed = createPropertyExpression(value, `layers[${index}].${kind}.${property}`, spec);
if (parsed.result === 'error') {
  console.error(parsed.value.map((e) => e.message).join('\n'));
  process.exit(1);
}
const result = parsed.value.evaluate({ zoom: Number(zoomText ?? 10) }, { type: 2, properties: JSON.parse(featureJson) });
console.log(JSON.stringify(result !== null && typeof result === 'object' && 'name' in result ? result.name : result));
