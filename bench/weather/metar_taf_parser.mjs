// The other side of the decoding benchmark: times metar-taf-parser's parseMetar over the same
// corpus and writes the same summary line per report (wind, visibility, ceiling, category).
//   node bench/weather/metar_taf_parser.mjs CORPUS SUMMARY
// The category is not part of that package; it is derived here from its fields with the same
// limits the server uses (ceiling 500/1000/3000 ft, visibility 1/3/5 SM, 1 SM = 1609.344 m).
import { readFileSync, writeFileSync } from "node:fs";
import { parseMetar } from "metar-taf-parser";

const MIN_SECONDS = 1.5;
const MIN_ROUNDS = 5;
const METRES_PER_SM = 1609.344;
const KT_PER = { KT: 1, MPS: 1.943844, KM_H: 0.539957, KMH: 0.539957 };

const [corpusPath, summaryPath] = process.argv.slice(2);
if (!corpusPath || !summaryPath) {
  console.error("usage: node metar_taf_parser.mjs CORPUS SUMMARY");
  process.exit(2);
}
const corpus = readFileSync(corpusPath, "utf8").split("\n").filter((l) => l && !l.startsWith("#"));

function parse(raw) {
  try {
    return parseMetar(raw);
  } catch {
    return null;
  }
}

function metres(v) {
  if (!v) return null;
  const m = v.unit === "SM" ? v.value * METRES_PER_SM : v.unit === "km" ? v.value * 1000 : v.value;
  return { m, q: v.indicator ?? "" };
}

function category(ceiling, vis) {
  if (ceiling == null && vis == null) return "-";
  const rank = ["VFR", "MVFR", "IFR", "LIFR"];
  let c = 0;
  if (ceiling != null) c = Math.max(c, ceiling < 500 ? 3 : ceiling < 1000 ? 2 : ceiling <= 3000 ? 1 : 0);
  if (vis != null) {
    const sm = vis.m / METRES_PER_SM;
    const below = vis.q === "M";
    const above = vis.q === "P";
    const v = sm < 1 || (below && sm <= 1) ? 3 : sm < 3 || (below && sm <= 3) ? 2 : sm < 5 || (sm === 5 && !above) ? 1 : 0;
    c = Math.max(c, v);
  }
  return rank[c];
}

function summary(r) {
  if (!r) return "-\t-\t-\t-\t-\t-";
  const w = r.wind;
  const f = w ? KT_PER[w.unit] ?? 1 : 1;
  const wdir = !w ? "-" : w.direction === "VRB" || w.degrees === undefined ? "VRB" : String(w.degrees);
  const wspd = w ? String(Math.round(w.speed * f)) : "-";
  const wgst = w && w.gust !== undefined ? String(Math.round(w.gust * f)) : "-";
  const vis = r.cavok ? { m: 10000, q: "" } : metres(r.visibility);
  let ceiling = null;
  for (const c of r.clouds ?? []) {
    if ((c.quantity === "BKN" || c.quantity === "OVC") && c.height !== undefined) ceiling = ceiling == null ? c.height : Math.min(ceiling, c.height);
  }
  if (r.verticalVisibility !== undefined) ceiling = ceiling == null ? r.verticalVisibility : Math.min(ceiling, r.verticalVisibility);
  const visText = vis == null ? "-" : String(Math.min(9999, Math.round(vis.m)));
  return [wdir, wspd, wgst, visText, ceiling == null ? "-" : String(ceiling), category(ceiling, vis)].join("\t");
}

let sink = 0;
let best = 0;
let total = 0;
for (let round = 0; round < MIN_ROUNDS || total < MIN_SECONDS; round++) {
  const t0 = process.hrtime.bigint();
  for (const raw of corpus) {
    const r = parse(raw);
    if (r) sink += r.clouds.length;
  }
  const s = Number(process.hrtime.bigint() - t0) / 1e9;
  total += s;
  best = Math.max(best, corpus.length / s);
}
let failures = 0;
const lines = corpus.map((raw) => {
  const r = parse(raw);
  if (!r) failures++;
  return summary(r);
});
writeFileSync(summaryPath, lines.join("\n") + "\n");
console.log(`js_reports=${corpus.length}\njs_parse_per_s=${best.toFixed(0)}\njs_failures=${failures}\njs_sink=${sink > 0 ? 1 : 0}`);
