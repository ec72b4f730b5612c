#!/usr/bin/env bash
# The map benchmarks.
#   bench/map/run.sh BUILD_DIR SERVER_BIN
# 1. Tile generation without the cache over a zoom 4-14 sample of the world data (the
#    FlightGear navigation data, cycle 2013.10, and the Natural Earth base map): median and
#    p99 per tile (target: p99 under 30 ms).
# 2. The same tiles served under wrk on loopback (64 connections), as a ratio to the same
#    server's fixed-envelope ceiling endpoint measured in the same run.
# MAP_BENCH_SECONDS sets each wrk run's length (default 20).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/native}
server=${2:-build/bin/crewdesk-server}
duration=${MAP_BENCH_SECONDS:-20}
navdata=${CREWDESK_NAVDATA_DIR:-build/navdata}
harness=$build/bench/map/crewdesk-bench-map
[[ -x $server && -x $harness ]] || { echo "not built: $server or $harness"; exit 1; }

. bench/lib.sh

scripts/fetch-navdata "$navdata"
port=$(free_port)
cat > "$work/settings.json" <<JSON
{"listen": "127.0.0.1:$port", "bench_ceiling": true, "log_requests": false,
 "secrets_file": "$work/secrets.json", "data_dir": "$work/data"}
JSON
"$server" import xplane "$navdata" --config "$work/settings.json" > /dev/null
"$server" import basemap --config "$work/settings.json" | tail -1

echo "-- tile generation (no cache), zoom 4-14"
"$harness" "$work/data" 60 "$work/paths.txt" 2>/dev/null | tee "$work/generation.txt"

# The same tiles again with the full-resolution shoreline, when GSHHG is installed; the
# base-map tiles of zoom 8 on are the ones it changes.
if [[ -e /usr/share/gmt-gshhg/binned_GSHHS_f.nc ]]; then
  echo
  echo "-- tile generation with the full shoreline"
  "$server" import shoreline --config "$work/settings.json" | tail -1
  "$harness" "$work/data" 60 2>/dev/null | tee "$work/generation-shoreline.txt"
  awk '$1 == "basemap" && $2 == "z8+" { n++; med[n] = $6; p99[n] = $9 }
    END { if (n == 2) printf "basemap z8+ with the shoreline: median %.2fx, p99 %.2fx\n",
            med[2] / med[1], p99[2] / p99[1] }' "$work/generation.txt" "$work/generation-shoreline.txt"
fi

echo
echo "-- the sampled tiles under wrk (64 connections, ${duration} s each)"
if ! command -v wrk >/dev/null; then
  echo "skipped: wrk is not installed"
  exit 0
fi
base="http://127.0.0.1:$port"
start_server "$server" "$work/settings.json" "$base"
key=$(client_key "$work/secrets.json")
# The sources are built on the first tile request; wait for that before measuring.
curl -sf "$base/tiles/navdata/6/33/22.pbf" > /dev/null; curl -sf "$base/tiles/airport/12/2145/1385.pbf" > /dev/null

ceiling=$(wrk -t4 -c64 -d"${duration}s" --latency -H "x-beta-api-key: $key" "$base/crewdesk-api/bench/ceiling")
tiles=$(MAP_BENCH_PATHS="$work/paths.txt" wrk -t4 -c64 -d"${duration}s" --latency -s bench/map/tiles.lua "$base")
bad=$(non_2xx <<<"$tiles")
[[ -z $bad ]] || echo "warning: $bad non-2xx answers during the tile run"
c99=$(p99_ms <<<"$ceiling"); t99=$(p99_ms <<<"$tiles"); crps=$(rps <<<"$ceiling"); trps=$(rps <<<"$tiles")
echo "ceiling: $crps req/s, p99 $c99 ms"
echo "tiles:   $trps req/s, p99 $t99 ms"
awk -v t="$trps" -v c="$crps" -v t99="$t99" -v c99="$c99" 'BEGIN {
  printf "tiles: %.0f %% of the ceiling, p99 %.2fx the ceiling\n", 100 * t / c, t99 / c99 }'
