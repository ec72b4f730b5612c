#!/usr/bin/env bash
# Host start to the splash's first paint, median of 5 runs under Xvfb.
# Each run starts the probe build of the host, which reports two moments: WebKit's first
# contentful paint (the splash's first paint) and the second animation frame after
# DOMContentLoaded (a frame has certainly been composited). Both are measured from the
# moment the process is launched.
#
#   bench/host/startup.sh <crewdesk-probe> [runs]
set -euo pipefail

probe=$1
runs=${2:-5}
report_wait_seconds=60

if [[ -z "${CREWDESK_BENCH_UNDER_XVFB:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1920x1440x24 -nolisten tcp" env CREWDESK_BENCH_UNDER_XVFB=1 "$0" "$@"
fi

work=$(mktemp -d)
pid=
cleanup() {
  if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid" 2>/dev/null || true; fi
  # The web view's helper processes can still be writing their caches for a moment after the
  # host has ended; removing the scratch folder must not decide the outcome.
  rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work" 2>/dev/null || true; }
}
trap cleanup EXIT
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config NO_AT_BRIDGE=1
mkdir -p "$HOME"

# Run 0 warms the profile and the file cache and is not counted.
results=()
for ((run = 0; run <= runs; run++)); do
  : >"$work/out.log"
  launched=$(date +%s%N)
  "$probe" >"$work/out.log" 2>/dev/null &
  pid=$!
  report=
  for ((i = 0; i < report_wait_seconds * 20; i++)); do
    report=$(grep -m1 '^CREWDESK_PROBE ' "$work/out.log" || true)
    [[ -n "$report" ]] && break
    sleep 0.05
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
  [[ -n "$report" ]] || { echo "startup: run $run produced no report" >&2; exit 1; }
  ((run == 0)) && continue
  # shellcheck disable=SC2016 # ${...} is a JavaScript template literal, for node to expand
  results+=("$(node -e '
    const r = JSON.parse(process.argv[1].slice("CREWDESK_PROBE ".length));
    const launched = Number(process.argv[2]) / 1e6;
    const { firstContentfulPaintMs: fcp, paintedMs: frame } = r.page.paint;
    console.log(`${((fcp ?? NaN) - launched).toFixed(1)} ${(frame - launched).toFixed(1)}`);
  ' "$report" "$launched")")
done

# shellcheck disable=SC2016 # ${...} is a JavaScript template literal, for node to expand
printf '%s\n' "${results[@]}" | node -e '
  const rows = require("node:fs").readFileSync(0, "utf8").trim().split("\n").map((l) => l.split(" ").map(Number));
  const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
  const show = (xs) => `median ${median(xs).toFixed(0)} ms (runs: ${xs.map((x) => x.toFixed(0)).join(", ")} ms)`;
  const fcp = rows.map((r) => r[0]).filter((x) => Number.isFinite(x));
  if (fcp.length) console.log(`host start to splash first paint (first contentful paint): ${show(fcp)}`);
  else console.log("host start to splash first paint: the web view reported no first contentful paint");
  console.log(`host start to first composited frame after DOMContentLoaded: ${show(rows.map((r) => r[1]))}`);
'
