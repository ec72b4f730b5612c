#!/usr/bin/env bash
# Host smoke test: runs the probe build of the host (the real window, web view and resource
# table, plus a probe script) under Xvfb, saves a screenshot of the screen, and fails unless
# every check inside the web view passed, index.html came from the built-in table, the host
# ended cleanly on SIGTERM and a second start found the first one's web storage.
#
#   tests/host/smoke.sh <crewdesk-probe> <web-dir> <output-dir>
#
# Output: <output-dir>/host-window.png (for a person to look at) and probe-report.json.
set -euo pipefail

probe=$1
web_dir=$2
out_dir=$3
report_wait_seconds=90
exit_wait_seconds=20

if [[ -z "${CREWDESK_SMOKE_UNDER_XVFB:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1920x1440x24 -nolisten tcp" \
    env CREWDESK_SMOKE_UNDER_XVFB=1 "$0" "$@"
fi

mkdir -p "$out_dir"
work=$(mktemp -d)
probe_pid=
# The two runs' exit statuses, set by stop_probe.
first_exit=
second_exit=
cleanup() {
  if [[ -n "$probe_pid" ]] && kill -0 "$probe_pid" 2>/dev/null; then
    kill -KILL "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
  fi
  # The web view's helper processes can still be writing their caches for a moment after the
  # host has ended; removing the scratch folder must not decide the outcome.
  rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work" 2>/dev/null || true; }
}
trap cleanup EXIT

# A throw-away profile, so the test neither reads nor leaves the user's web storage.
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
export NO_AT_BRIDGE=1

# start_probe <name>: starts the probe and waits for its report in $work/<name>.out.
start_probe() {
  local name=$1 report=
  "$probe" >"$work/$name.out" 2>"$work/$name.err" &
  probe_pid=$!
  for ((i = 0; i < report_wait_seconds * 5; i++)); do
    report=$(grep -m1 '^CREWDESK_PROBE ' "$work/$name.out" || true)
    [[ -n "$report" ]] && break
    if ! kill -0 "$probe_pid" 2>/dev/null; then
      echo "smoke: the host ended before reporting; its messages:" >&2
      cat "$work/$name.err" "$work/$name.out" >&2
      exit 1
    fi
    sleep 0.2
  done
  if [[ -z "$report" ]]; then
    echo "smoke: no probe report within ${report_wait_seconds} s; the host's messages:" >&2
    cat "$work/$name.err" "$work/$name.out" >&2
    exit 1
  fi
  printf '%s\n' "${report#CREWDESK_PROBE }" >"$work/$name.json"
}

# stop_probe <variable>: sends SIGTERM and stores the host's exit status (or "timeout") in
# <variable>; a normal end is status 0 within exit_wait_seconds.
stop_probe() {
  kill -TERM "$probe_pid"
  for ((i = 0; i < exit_wait_seconds * 10; i++)); do
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.1
  done
  local status=0
  if kill -0 "$probe_pid" 2>/dev/null; then
    status=timeout
  else
    wait "$probe_pid" || status=$?
  fi
  probe_pid=
  printf -v "$1" '%s' "$status"
}

start_probe first

# Intercepted link clicks reach the opener asynchronously; the probe build prints each URL.
opened_expected=(https://example.com/probe-blank https://example.com/probe-ctrl mailto:probe@example.com)
for ((i = 0; i < 50; i++)); do
  opened=$(grep -c '^CREWDESK_PROBE_OPENED ' "$work/first.out" || true)
  ((opened >= ${#opened_expected[@]})) && break
  sleep 0.1
done
grep '^CREWDESK_PROBE_OPENED ' "$work/first.out" | cut -d' ' -f2- | sort >"$work/opened.txt" || true

# Let the splash's pictures settle before the screenshot.
sleep 1
import -window root "$out_dir/host-window.png"
echo "smoke: screenshot saved to $out_dir/host-window.png"
cp "$work/first.json" "$out_dir/probe-report.json"
stop_probe first_exit

start_probe second
stop_probe second_exit

index_sha256=$(sha256sum "$web_dir/index.html" | cut -d' ' -f1)
node - "$work/first.json" "$work/second.json" "$index_sha256" "$first_exit" "$second_exit" \
  "$work/opened.txt" "${opened_expected[@]}" <<'JS'
const fs = require('node:fs');
const [firstFile, secondFile, indexSha256, firstExit, secondExit, openedFile, ...openedExpected] =
  process.argv.slice(2);
const report = JSON.parse(fs.readFileSync(firstFile, 'utf8'));
const second = JSON.parse(fs.readFileSync(secondFile, 'utf8'));
const page = report.page ?? {};
const failures = [];
const expect = (ok, what) => {
  console.log(`smoke: ${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
};

const start = page.atDocumentStart ?? {};
expect(start.bridgePresent === true, 'window.__CREWDESK_HOST__ exists at document start');
expect(start.version === '1.7.2' && start.platform === 'linux', `bridge version/platform (${start.version}/${start.platform})`);
expect(start.scriptsInDocument === 0, 'no page script had run before the bridge');
for (const [name, result] of Object.entries(page.checks ?? {})) {
  const detail = result.ok ? JSON.stringify(result.detail) : result.error;
  expect(result.ok === true, `${name}: ${detail}`);
}
const required = ['webCrypto', 'localStorage', 'indexedDB', 'worker', 'webAssembly', 'webgl2', 'bridge',
  'linkInterception', 'persistence', 'mainPage', 'context'];
for (const name of required) {
  if (!(name in (page.checks ?? {}))) expect(false, `${name} was checked`);
}
const main = page.checks?.mainPage?.detail ?? {};
expect(main.sha256 === indexSha256, 'the page fetched /index.html identical to the interface build');
expect(main.contentType?.startsWith('text/html'), `index.html served as ${main.contentType}`);
expect(page.checks?.context?.detail?.origin === 'crewdesk://localhost', 'the page runs on crewdesk://localhost');
const first = report.host?.served?.[0];
expect(first?.key === '/index.html' && first?.fellBack === false,
  `the first request (${first?.path}) was served /index.html from the table`);
const opened = fs.readFileSync(openedFile, 'utf8').split('\n').filter(Boolean);
expect(JSON.stringify(opened) === JSON.stringify([...openedExpected].sort()),
  `intercepted links reached the opener (${opened.join(', ')})`);
expect(firstExit === '0' && secondExit === '0', `SIGTERM ended the host normally (exit ${firstExit}, ${secondExit})`);
const launches = second.page?.checks?.persistence?.detail?.previousLaunches;
expect(launches === 1, `localStorage survived a restart (second start saw ${launches} earlier launch)`);
const paint = page.paint ?? {};
if (paint.firstContentfulPaintMs) {
  console.log(`smoke: first contentful paint ${Math.round(paint.firstContentfulPaintMs - report.host.startedAtMs)} ms after the host started`);
}

if (failures.length) {
  console.error(`smoke: ${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('smoke: all checks passed');
JS
