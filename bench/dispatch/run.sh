#!/usr/bin/env bash
# Route planning over the world data (the FlightGear navigation data, cycle 2013.10).
#   bench/dispatch/run.sh BUILD_DIR SERVER_BIN
# shellcheck disable=SC2154 # $work comes from bench/lib.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/native}
server=${2:-build/bin/crewdesk-server}
navdata=${CREWDESK_NAVDATA_DIR:-build/navdata}
harness=$build/bench/dispatch/crewdesk-bench-route-plan
[[ -x $server && -x $harness ]] || { echo "not built: $server or $harness"; exit 1; }

# shellcheck source=/dev/null # bench/lib.sh, checked on its own
. bench/lib.sh

scripts/fetch-navdata "$navdata"
"$server" import xplane "$navdata" --data "$work/data" > /dev/null
ROUTE_PLAN_BENCH_DATA=$work/data "$harness" --benchmark_min_time=1
