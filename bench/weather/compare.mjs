// Compares the two summaries of the decoding benchmark line by line and prints the share of
// reports on which both decoders agree: wind (direction, speed, gust), visibility (within 2 %),
// ceiling, category, and all four together.
//   node bench/weather/compare.mjs CPP_SUMMARY JS_SUMMARY [CORPUS]
import { readFileSync } from "node:fs";

const [a, b, corpusPath] = process.argv.slice(2);
const read = (p) => readFileSync(p, "utf8").split("\n").filter(Boolean).map((l) => l.split("\t"));
const left = read(a);
const right = read(b);
const corpus = corpusPath ? readFileSync(corpusPath, "utf8").split("\n").filter(Boolean) : [];
if (left.length !== right.length) {
  console.error(`summaries differ in length: ${left.length} and ${right.length}`);
  process.exit(1);
}
const same = { wind: 0, visibility: 0, ceiling: 0, category: 0, all: 0 };
const examples = { wind: [], visibility: [], ceiling: [], category: [] };
const visClose = (x, y) => x === y || (x !== "-" && y !== "-" && Math.abs(Number(x) - Number(y)) <= 0.02 * Math.max(Number(x), Number(y)));
for (let i = 0; i < left.length; i++) {
  const [wd1, ws1, wg1, v1, c1, k1] = left[i];
  const [wd2, ws2, wg2, v2, c2, k2] = right[i];
  const ok = {
    wind: wd1 === wd2 && ws1 === ws2 && wg1 === wg2,
    visibility: visClose(v1, v2),
    ceiling: c1 === c2,
    category: k1 === k2,
  };
  for (const k of Object.keys(ok)) {
    if (ok[k]) same[k]++;
    else if (examples[k].length < 3) examples[k].push(`${corpus[i] ?? `line ${i + 1}`}  [${left[i].join(" ")}] vs [${right[i].join(" ")}]`);
  }
  if (ok.wind && ok.visibility && ok.ceiling && ok.category) same.all++;
}
const pct = (n) => ((100 * n) / left.length).toFixed(1) + " %";
console.log(`agreement over ${left.length} reports: wind ${pct(same.wind)}, visibility ${pct(same.visibility)}, ` +
  `ceiling ${pct(same.ceiling)}, category ${pct(same.category)}, all four ${pct(same.all)}`);
for (const [k, list] of Object.entries(examples)) for (const e of list) console.log(`  differs on ${k}: ${e}`);
