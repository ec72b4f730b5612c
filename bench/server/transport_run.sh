#!/usr/bin/env bash
# The transport under load, several server binaries side by side over the same data.
#   bench/server/transport_run.sh SERVER_BIN [OTHER_SERVER_BIN...]
# The world data (CREWDESK_NAVDATA_DIR, default build/navdata) is imported once, by the first
# binary, into a scratch data directory (a binary that refuses its schema imports its own
# copy); all binaries then serve it at once on their own ports with the web build (build/web),
# and each row is measured on every binary one right after the other, under wrk at 64 and at
# 512 connections (TRANSPORT_BENCH_SECONDS each, default 10): the fixed-envelope ceiling,
# /search/text, /airport/{icao}/runways and the web build's largest script. Each row gives
# requests per second and p99, and for every binary after the first the ratio to the first's.
# CREWDESK_BENCH_BASELINES (binaries separated by spaces) is added after the given ones.
set -euo pipefail
cd "$(dirname "$0")/../.."
[[ $# -ge 1 ]] || { echo "usage: $0 SERVER_BIN [OTHER_SERVER_BIN...]"; exit 1; }
read -r -a baselines <<<"${CREWDESK_BENCH_BASELINES:-}"
servers=("$@" "${baselines[@]}")
duration=${TRANSPORT_BENCH_SECONDS:-10}
navdata=${CREWDESK_NAVDATA_DIR:-build/navdata}
web=build/web
for s in "${servers[@]}"; do [[ -x $s ]] || { echo "not built: $s"; exit 1; }; done
command -v wrk >/dev/null || { echo "skipped: wrk is not installed"; exit 0; }
[[ -f $web/index.html ]] || { echo "skipped: no web build in $web (make build)"; exit 0; }

. bench/lib.sh

script=$(find "$web/assets" -maxdepth 1 -name '*.js' -printf '%s %p\n' | sort -rn | head -1 | cut -d' ' -f2-)
script_path=/${script#"$web"/}
# settings_for INDEX DATA_DIR: the settings file of server INDEX over DATA_DIR, on its own port.
settings_for() {
  cat > "$work/settings-$1.json" <<JSON
{"listen": "127.0.0.1:${ports[$1]}", "bench_ceiling": true, "log_requests": false,
 "secrets_file": "$work/secrets.json", "data_dir": "$2", "web_dir": "$(realpath "$web")"}
JSON
  echo "$work/settings-$1.json"
}
ports=()
for index in "${!servers[@]}"; do ports+=("$(free_port)"); done
scripts/fetch-navdata "$navdata" > /dev/null
"${servers[0]}" import xplane "$navdata" --config "$(settings_for 0 "$work/data")" > /dev/null 2>&1

# All servers run at once, idle but for the one being measured, and every row measures them
# one right after the other, so that a change in the machine's load between rows does not
# pass for a difference between the servers.
pids=()
cleanup_servers() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap 'cleanup_servers; cleanup' EXIT
for index in "${!servers[@]}"; do
  server=${servers[$index]}
  settings=$(settings_for "$index" "$work/data")
  # An older binary that refuses the newer schema gets the same data imported by itself.
  if ! "$server" user list --config "$settings" > /dev/null 2>&1; then
    settings=$(settings_for "$index" "$work/data-$index")
    "$server" import xplane "$navdata" --config "$settings" > /dev/null 2>&1
  fi
  "$server" serve --config "$settings" 2> "$work/server-$index.log" &
  pids+=($!)
done
key=$(client_key "$work/secrets.json")
for index in "${!servers[@]}"; do
  # Over the world data the first answer comes once the search indexes are built.
  for _ in $(seq 600); do
    curl -sf "http://127.0.0.1:${ports[$index]}/crewdesk-api/health" > /dev/null && break
    sleep 0.1
  done
  curl -sf -H "x-beta-api-key: $key" \
    "http://127.0.0.1:${ports[$index]}/crewdesk-api/search/text?keyword=KSEA&type=all" > /dev/null ||
    { echo "the server did not answer: ${servers[$index]}"; cat "$work/server-$index.log"; exit 1; }
done
# The map's tile sources are built in the background over the first half minute.
sleep "${TRANSPORT_BENCH_SETTLE_SECONDS:-30}"
echo "-- the transport under wrk ($duration s a run; load average before: $(cut -d' ' -f1-3 /proc/loadavg))"
echo "static file: $script_path ($(stat -c %s "$script") bytes)"

results=$work/results
: > "$results"
for connections in 64 512; do
  for row in ceiling search runways static; do
    for index in "${!servers[@]}"; do
      origin="http://127.0.0.1:${ports[$index]}"
      base="$origin/crewdesk-api"
      case $row in
        ceiling) args=("$base/bench/ceiling") ;;
        search) args=(-s bench/server/search_queries.lua "$base") ;;
        runways) args=(-s bench/server/runway_airports.lua "$base") ;;
        static) args=("$origin$script_path") ;;
      esac
      out=$(wrk -t4 -c"$connections" -d"${duration}s" --latency -H "x-beta-api-key: $key" "${args[@]}")
      bad=$(non_2xx <<<"$out")
      [[ -z $bad ]] || echo "warning: $bad non-2xx answers: ${servers[$index]}, $row, $connections connections"
      echo "$index $connections $row $(rps <<<"$out") $(p99_ms <<<"$out")" >> "$results"
    done
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

names=$(printf '%s\n' "${servers[@]}")
awk -v names="$names" '
  BEGIN { n = split(names, name, "\n") }
  { key = $2 " " $3; rps[$1, key] = $4; p99[$1, key] = $5; if (!(key in seen)) { seen[key] = 1; order[++rows] = key } }
  END {
    for (i = 1; i < n; i++) printf "server %d: %s\n", i, name[i + 1]
    printf "server 0: %s\n\n", name[1]
    printf "%-22s %-24s", "connections, route", "server 0"
    for (i = 1; i < n; i++) printf " %-34s", "server " i " (ratio to 0)"
    printf "\n"
    for (r = 1; r <= rows; r++) {
      k = order[r]
      printf "%-22s %8.0f req/s, p99 %6.2f ms", k, rps[0, k], p99[0, k]
      for (i = 1; i < n; i++)
        printf " | %8.0f req/s (%.2f), p99 %6.2f ms (%.2f)", rps[i, k], rps[i, k] / rps[0, k], p99[i, k], p99[i, k] / p99[0, k]
      printf "\n"
    }
  }' "$results"
