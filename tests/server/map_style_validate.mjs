// Validates a MapLibre style document (a JSON file) with MapLibre's style validator; prints
// each error and exits 1 when there are any. Used by the map API tests.
import { readFileSync } from 'node:fs';
import { validateStyleMin } from '@maplibre/maplibre-gl-style-spec';

const file = process.argv[2];
if (!file) {
  console.error('usage: node map_style_validate.mjs STYLE.json');
  process.exit(2);
}
const errors = validateStyleMin(JSON.parse(readFileSync(file, 'utf8')));
for (const e of errors) console.error(e.message);
console.log(`${errors.length} style errors`);
process.exit(errors.length ? 1 : 0);
