#!/usr/bin/env bash
# The chart benchmark.
#   bench/server/charts_run.sh BUILD_DIR SERVER_BIN
# Over the FlightGear world data set (scripts/fetch-navdata), imported into a scratch folder:
# 1. the airport diagram drawn at the served sizes (PNG 1654 x 2339, A4 PDF) for a small
#    airport (the fewest layout rows of those with a layout), a medium one (the median) and the
#    largest (the most layout rows): median and slowest of CHARTS_BENCH_RUNS drawings (default 5);
# 2. GET /charts/jeppesen/{icao} of those airports under wrk on loopback, 64 connections,
#    gzipped as the interface asks for it, as a ratio to the same server's fixed-envelope
#    ceiling endpoint measured in the same run.
# CHARTS_BENCH_SECONDS sets each wrk run's length (default 20).
# shellcheck disable=SC2154 # $work comes from bench/lib.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/native}
server=${2:-build/bin/crewdesk-server}
duration=${CHARTS_BENCH_SECONDS:-20}
runs=${CHARTS_BENCH_RUNS:-5}
navdata=${CREWDESK_NAVDATA_DIR:-build/navdata}
bench_bin=$build/bench/charts/crewdesk-bench-charts
[[ -x $server ]] || { echo "not built: $server"; exit 1; }

# shellcheck source=/dev/null # bench/lib.sh, checked on its own
. bench/lib.sh

scripts/fetch-navdata "$navdata"
port=$(free_port)
cat > "$work/settings.json" <<JSON
{"listen": "127.0.0.1:$port", "bench_ceiling": true, "log_requests": false,
 "secrets_file": "$work/secrets.json", "data_dir": "$work/data"}
JSON
"$server" import xplane "$navdata" --config "$work/settings.json" > "$work/import.out" 2>&1
sed -n '1,2p' "$work/import.out"

# Small, medium and largest by layout rows, read from the imported database (read-only).
mapfile -t airports < <(python3 - "$work/data/crewdesk.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
rows = db.execute("""
  SELECT a.ident, l.rows FROM nav_airport_layouts l
  JOIN nav_airports a ON a.dataset_id = l.dataset_id AND a.id = l.airport_id
  WHERE l.dataset_id = (SELECT MAX(dataset_id) FROM nav_airport_layouts) AND l.rows > 0
  ORDER BY l.rows, a.ident""").fetchall()
for ident, _ in (rows[0], rows[len(rows) // 2], rows[-1]):
    print(ident)
PY
)
echo "-- airport diagram drawn ($runs runs each; small, medium, largest by layout rows)"
if [[ -x $bench_bin ]]; then
  "$bench_bin" "$work/data" "$runs" "${airports[@]}"
else
  echo "not built ($bench_bin missing)"
fi

if ! command -v wrk >/dev/null; then
  echo "skipped: wrk is not installed"
  exit 0
fi
start_server "$server" "$work/settings.json" "http://127.0.0.1:$port"
base="http://127.0.0.1:$port/crewdesk-api"
key=$(client_key "$work/secrets.json")
for a in "${airports[@]}"; do
  curl -sf -o /dev/null -H "x-beta-api-key: $key" "$base/charts/jeppesen/$a"
done
run_wrk() { wrk -t4 -c64 -d"${duration}s" --latency -H "x-beta-api-key: $key" "$@"; }
report() {  # NAME WRK_OUTPUT CEILING_OUTPUT
  local p99 c99 r cr bad
  p99=$(p99_ms <<<"$2"); c99=$(p99_ms <<<"$3"); r=$(rps <<<"$2"); cr=$(rps <<<"$3")
  bad=$(non_2xx <<<"$2")
  [[ -z $bad ]] || echo "warning: $bad non-2xx answers during the $1 run"
  awk -v n="$1" -v r="$r" -v c="$cr" -v p="$p99" -v cp="$c99" 'BEGIN {
    printf "%-22s %8.0f req/s (%3.0f %% of the ceiling), p99 %6.2f ms (%.2fx the ceiling)\n", n, r, 100 * r / c, p, p / cp }'
}
echo "-- chart lists under wrk (64 connections, ${duration} s each)"
ceiling=$(run_wrk "$base/bench/ceiling")
echo "ceiling:               $(rps <<<"$ceiling") req/s, p99 $(p99_ms <<<"$ceiling") ms"
gz=(-H "Accept-Encoding: gzip")
for a in "${airports[@]}"; do
  report "$a list, gz:" "$(run_wrk "${gz[@]}" "$base/charts/jeppesen/$a")" "$ceiling"
done
