#!/usr/bin/env bash
# The navigation data benchmarks.
#   bench/server/navdata_run.sh SERVER_BIN
# 1. Import of the whole FlightGear world data set (scripts/fetch-navdata): seconds and peak
#    memory (/usr/bin/time -v).
# 2. GET /search/text (varied keywords, bench/server/search_queries.lua) and
#    GET /airport/{icao}/runways (bench/server/runway_airports.lua) under wrk on loopback,
#    64 connections: requests per second and p99 latency, each as a ratio to the same
#    server's fixed-envelope ceiling endpoint measured in the same run.
# NAVDATA_BENCH_SECONDS sets each wrk run's length (default 30).
set -euo pipefail
cd "$(dirname "$0")/../.."
server=${1:-build/bin/crewdesk-server}
duration=${NAVDATA_BENCH_SECONDS:-30}
navdata=${CREWDESK_NAVDATA_DIR:-build/navdata}
[[ -x $server ]] || { echo "not built: $server"; exit 1; }

work=$(mktemp -d)
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "-- import of the world data set (FlightGear data, cycle 2013.10)"
scripts/fetch-navdata "$navdata"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$work/settings.json" <<JSON
{"listen": "127.0.0.1:$port", "bench_ceiling": true, "log_requests": false,
 "secrets_file": "$work/secrets.json", "data_dir": "$work/data"}
JSON
/usr/bin/time -v "$server" import xplane "$navdata" --config "$work/settings.json" > "$work/import.out" 2> "$work/import.time"
sed -n '1,4p' "$work/import.out"
awk -F': ' '/Elapsed \(wall clock\)/ { print "import wall time: " $2 } /Maximum resident set size/ { printf "import peak RSS: %.0f MB\n", $2 / 1024 }' "$work/import.time"

echo
echo "-- /search/text and /airport/{icao}/runways under wrk (64 connections, ${duration} s each)"
if ! command -v wrk >/dev/null; then
  echo "skipped: wrk is not installed"
  exit 0
fi
"$server" serve --config "$work/settings.json" 2> "$work/server.log" &
server_pid=$!
base="http://127.0.0.1:$port/crewdesk-api"
for _ in $(seq 100); do curl -sf "$base/health" > /dev/null && break; sleep 0.1; done
key=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["clientAccessKey"])' "$work/secrets.json")
# One request first, so that the connection pool and the page cache are warm.
curl -sf -H "x-beta-api-key: $key" "$base/search/text?keyword=KSEA&type=all" > /dev/null

p99_ms() { awk '$1 == "99%" { v = $2; if (v ~ /us$/) { sub(/us$/, "", v); v /= 1000 } else if (v ~ /ms$/) { sub(/ms$/, "", v) } else if (v ~ /s$/) { sub(/s$/, "", v); v *= 1000 } print v }'; }
rps() { awk '/^Requests\/sec:/ { print $2 }'; }
errors() { awk '/Non-2xx/ { print $NF } END { }'; }
run_wrk() { wrk -t4 -c64 -d"${duration}s" --latency -H "x-beta-api-key: $key" "$@"; }
ceiling=$(run_wrk "$base/bench/ceiling")
search=$(run_wrk -s bench/server/search_queries.lua "$base")
runways=$(run_wrk -s bench/server/runway_airports.lua "$base")
c99=$(p99_ms <<<"$ceiling"); s99=$(p99_ms <<<"$search"); r99=$(p99_ms <<<"$runways")
crps=$(rps <<<"$ceiling"); srps=$(rps <<<"$search"); rrps=$(rps <<<"$runways")
for name in search runways; do
  bad=$(errors <<<"${!name}")
  [[ -z $bad ]] || echo "warning: $bad non-2xx answers during the $name run"
done
echo "ceiling:          $crps req/s, p99 $c99 ms"
echo "/search/text:     $srps req/s, p99 $s99 ms"
echo "runways:          $rrps req/s, p99 $r99 ms"
awk -v s="$srps" -v r="$rrps" -v c="$crps" -v s99="$s99" -v r99="$r99" -v c99="$c99" 'BEGIN {
  printf "search:  %.0f %% of the ceiling, p99 %.2fx the ceiling (target: at least 50 %%, p99 under 10 ms)\n", 100 * s / c, s99 / c99
  printf "runways: %.0f %% of the ceiling, p99 %.2fx the ceiling\n", 100 * r / c, r99 / c99
}'
