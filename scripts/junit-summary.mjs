// Prints "N passed, N failed" for each JUnit XML file given, then the total.
// A suite whose report is missing counts as one failure, so a crashed runner never reads as green.
import { existsSync, readFileSync } from 'node:fs';
import { basename } from 'node:path';

let passed = 0;
let failed = 0;
for (const file of process.argv.slice(2)) {
  const name = basename(file, '.xml');
  if (!existsSync(file)) {
    console.log(`${name}: no report (runner failed)`);
    failed += 1;
    continue;
  }
  const xml = readFileSync(file, 'utf8');
  let p = 0;
  let f = 0;
  for (const m of xml.matchAll(/<testcase\b[^>]*?(\/>|>([\s\S]*?)<\/testcase>)/g)) {
    const body = m[2] ?? '';
    if (/<skipped\b/.test(body)) continue;
    if (/<(failure|error)\b/.test(body)) f += 1;
    else p += 1;
  }
  console.log(`${name}: ${p} passed, ${f} failed`);
  passed += p;
  failed += f;
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
