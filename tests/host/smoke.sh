#!/usr/bin/env bash
# Host smoke test: runs the probe build of the host (the real window, web view and resource
# table, plus a probe script) under Xvfb, saves a screenshot of the screen, and fails unless
# every check inside the web view passed and index.html came from the built-in table.
#
#   tests/host/smoke.sh <crewdesk-probe> <web-dir> <output-dir>
#
# Output: <output-dir>/host-window.png (for a person to look at) and probe-report.json.
set -euo pipefail

probe=$1
web_dir=$2
out_dir=$3
report_wait_seconds=90

if [[ -z "${CREWDESK_SMOKE_UNDER_XVFB:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1920x1440x24 -nolisten tcp" \
    env CREWDESK_SMOKE_UNDER_XVFB=1 "$0" "$@"
fi

mkdir -p "$out_dir"
work=$(mktemp -d)
probe_pid=
cleanup() {
  if [[ -n "$probe_pid" ]] && kill -0 "$probe_pid" 2>/dev/null; then
    kill "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A throw-away profile, so the test neither reads nor leaves the user's web storage.
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
export NO_AT_BRIDGE=1

"$probe" >"$work/stdout.log" 2>"$work/stderr.log" &
probe_pid=$!

report=
for ((i = 0; i < report_wait_seconds * 5; i++)); do
  report=$(grep -m1 '^CREWDESK_PROBE ' "$work/stdout.log" || true)
  [[ -n "$report" ]] && break
  if ! kill -0 "$probe_pid" 2>/dev/null; then
    echo "smoke: the host ended before reporting; its messages:" >&2
    cat "$work/stderr.log" "$work/stdout.log" >&2
    exit 1
  fi
  sleep 0.2
done
if [[ -z "$report" ]]; then
  echo "smoke: no probe report within ${report_wait_seconds} s; the host's messages:" >&2
  cat "$work/stderr.log" "$work/stdout.log" >&2
  exit 1
fi

# Intercepted link clicks reach the opener asynchronously; the probe build prints each URL.
opened_expected=(https://example.com/probe-blank https://example.com/probe-ctrl mailto:probe@example.com)
for ((i = 0; i < 50; i++)); do
  opened=$(grep -c '^CREWDESK_PROBE_OPENED ' "$work/stdout.log" || true)
  ((opened >= ${#opened_expected[@]})) && break
  sleep 0.1
done
grep '^CREWDESK_PROBE_OPENED ' "$work/stdout.log" | cut -d' ' -f2- | sort >"$work/opened.txt" || true

# Let the splash's pictures settle before the screenshot.
sleep 1
import -window root "$out_dir/host-window.png"
echo "smoke: screenshot saved to $out_dir/host-window.png"

printf '%s\n' "${report#CREWDESK_PROBE }" >"$out_dir/probe-report.json"
index_sha256=$(sha256sum "$web_dir/index.html" | cut -d' ' -f1)

node - "$out_dir/probe-report.json" "$index_sha256" "$work/opened.txt" "${opened_expected[@]}" <<'JS'
const fs = require('node:fs');
const [reportFile, indexSha256, openedFile, ...openedExpected] = process.argv.slice(2);
const report = JSON.parse(fs.readFileSync(reportFile, 'utf8'));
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
for (const name of ['webCrypto', 'localStorage', 'indexedDB', 'worker', 'webAssembly', 'webgl2', 'bridge', 'mainPage', 'context']) {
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
const paint = page.paint ?? {};
if (paint.paintedMs) console.log(`smoke: first paint ${Math.round(paint.paintedMs - report.host.startedAtMs)} ms after the host started`);

if (failures.length) {
  console.error(`smoke: ${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('smoke: all checks passed');
JS
