#!/usr/bin/env bash
# The weather benchmarks.
#   bench/weather/run.sh BUILD_DIR SERVER_BIN
# 1. METAR decoding: the same offline corpus through this server's decoder and through the npm
#    package metar-taf-parser, reports per second as a ratio, and how often both agree; then the
#    same over the real METARs of the regression corpus.
# 2. GET /weather/metar for 50 ids under wrk: p99 latency as a ratio to the fixed-envelope
#    ceiling endpoint of the same server in the same run.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/native}
server=${2:-build/bin/crewdesk-server}
bench=$build/bench/weather/crewdesk-bench-weather
duration=${WEATHER_BENCH_SECONDS:-10}
[[ -x $bench ]] || { echo "not built: $bench"; exit 1; }

. bench/lib.sh

# Both decoders over one corpus file: rates, their ratio, agreement.
compare_decoders() {
  local name=$1 corpus=$2
  local cpp js cpp_rate js_rate
  cpp=$("$bench" decode "$corpus" "$work/$name.cpp.tsv")
  js=$(node bench/weather/metar_taf_parser.mjs "$corpus" "$work/$name.js.tsv")
  echo "$cpp"
  echo "$js"
  cpp_rate=$(sed -n 's/^cpp_decode_per_s=//p' <<<"$cpp")
  js_rate=$(sed -n 's/^js_parse_per_s=//p' <<<"$js")
  awk -v a="$cpp_rate" -v b="$js_rate" 'BEGIN { printf "decoding rate ratio: %.1fx (target: at least 5x)\n", a / b }'
  node bench/weather/compare.mjs "$work/$name.cpp.tsv" "$work/$name.js.tsv" "$corpus"
}

echo "-- METAR decoding: crewdesk decoder vs metar-taf-parser $(node -p 'require("./node_modules/metar-taf-parser/package.json").version')"
"$bench" corpus "$work/corpus.txt" 12000
compare_decoders generated "$work/corpus.txt"

echo
echo "-- the same over the real METARs of tests/fixtures/weather/real_reports.tsv"
awk -F'\t' '$1 == "M" { print $3 }' tests/fixtures/weather/real_reports.tsv > "$work/real.txt"
echo "corpus: $(wc -l < "$work/real.txt") real METARs"
compare_decoders real "$work/real.txt"

echo
echo "-- GET /weather/metar with 50 ids under wrk (${duration} s each)"
if ! command -v wrk >/dev/null; then
  echo "skipped: wrk is not installed"
  exit 0
fi
[[ -x $server ]] || { echo "not built: $server"; exit 1; }
port=$(free_port)
cat > "$work/settings.json" <<JSON
{"listen": "127.0.0.1:$port", "bench_ceiling": true, "log_requests": false,
 "secrets_file": "$work/secrets.json", "data_dir": "$work/data",
 "weather": {"simulated": false}}
JSON
"$bench" stations "$work/stations.txt" 50
"$server" import weather "$work/stations.txt" --config "$work/settings.json" > /dev/null
start_server "$server" "$work/settings.json" "http://127.0.0.1:$port"
base="http://127.0.0.1:$port/crewdesk-api"
key=$(client_key "$work/secrets.json")
ids=$(cut -d' ' -f1 "$work/stations.txt" | paste -sd,)
metar_url="$base/weather/metar?ids=$ids"
count=$(curl -sf -H "x-beta-api-key: $key" "$metar_url" | python3 -c 'import json,sys; print(len(json.load(sys.stdin)["data"]))')
echo "records per answer: $count"

run_wrk() { wrk -t2 -c32 -d"${duration}s" --latency -H "x-beta-api-key: $key" "$1"; }
# Alternating runs, the better of two each, so that a burst of other load on the machine
# does not land on one side only.
lowest() { sort -g | head -1; }
highest() { sort -g | tail -1; }
c99s=(); m99s=(); crpss=(); mrpss=()
for _ in 1 2; do
  ceiling=$(run_wrk "$base/bench/ceiling")
  metar=$(run_wrk "$metar_url")
  c99s+=("$(p99_ms <<<"$ceiling")"); crpss+=("$(rps <<<"$ceiling")")
  m99s+=("$(p99_ms <<<"$metar")"); mrpss+=("$(rps <<<"$metar")")
done
c99=$(printf '%s\n' "${c99s[@]}" | lowest); m99=$(printf '%s\n' "${m99s[@]}" | lowest)
crps=$(printf '%s\n' "${crpss[@]}" | highest); mrps=$(printf '%s\n' "${mrpss[@]}" | highest)
echo "ceiling:        $crps req/s, p99 $c99 ms   (runs: p99 ${c99s[*]} ms)"
echo "metar, 50 ids:  $mrps req/s, p99 $m99 ms   (runs: p99 ${m99s[*]} ms)"
awk -v a="$m99" -v b="$c99" -v x="$mrps" -v y="$crps" \
  'BEGIN { printf "p99 ratio to the ceiling: %.2f; throughput %.0f %% of the ceiling\n", a / b, 100 * x / y }'
