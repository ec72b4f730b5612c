#!/usr/bin/env bash
# Host sign-in smoke test: the probe build of the host (the real window, web view and resource
# table) under Xvfb against a real crewdesk-server with a fresh data directory and one account.
# It drives the window like a user with xdotool: waits for the sign-in gate, signs in through
# the sealed record, opens the personal panel in the shell and signs out again; screenshots of
# each stage are kept, one of them with the map drawn. Every step waits on the application's
# own state as the probe reports it (CREWDESK_PROBE_STATE lines on the host's standard output)
# and clicks where the probe says the element is.
#
#   tests/host/signin_smoke.sh <crewdesk-probe> <crewdesk-server> <output-dir>
#
# The interface inside the host talks to the build setting's service address (the local server's
# default port 6590), so the test server listens there; when that port is taken (a running
# `make run`), the test is skipped (exit 77) rather than talking to someone else's server.
set -euo pipefail

probe=$1
server=$2
out_dir=$3
repo_root=$(cd "$(dirname "$0")/../.." && pwd)
api_port=6590
stage_wait_seconds=60

if [[ -z "${CREWDESK_SMOKE_UNDER_XVFB:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1920x1440x24 -nolisten tcp" \
    env CREWDESK_SMOKE_UNDER_XVFB=1 "$0" "$@"
fi

if (exec 3<>"/dev/tcp/127.0.0.1/$api_port") 2>/dev/null; then
  echo "signin smoke: port $api_port is in use (is \`make run\` running?); skipped"
  exit 77
fi

mkdir -p "$out_dir"
rm -f "$out_dir"/signin-*.png "$out_dir"/signin-probe-states.log # this run's files only
work=$(mktemp -d)
server_pid=
probe_pid=
cleanup() {
  # The states the probe reported, for a person reading the screenshots (or a failure).
  grep '^CREWDESK_PROBE_STATE ' "$work/probe-stdout.log" >"$out_dir/signin-probe-states.log" 2>/dev/null || true
  for pid in "$probe_pid" "$server_pid"; do
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  # The web view's helper processes can still be writing their caches for a moment after the
  # host has ended; removing the scratch folder must not decide the outcome.
  rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work" 2>/dev/null || true; }
}
trap cleanup EXIT

fail() {
  echo "signin smoke: FAIL $1" >&2
  echo "--- server log (last lines)" >&2
  tail -n 20 "$work/server.log" >&2 || true
  echo "--- host messages" >&2
  tail -n 20 "$work/probe-stderr.log" >&2 || true
  echo "--- application states the probe reported" >&2
  grep '^CREWDESK_PROBE_STATE ' "$work/probe-stdout.log" 2>/dev/null | tail -n 20 >&2 || true
  import -window root "$out_dir/signin-failure.png" 2>/dev/null || true
  exit 1
}

# Waits until the server has answered `method path` with `status`; the log is one JSON object a line.
wait_for_request() { # method path status seconds
  local pattern="\"method\":\"$1\".*\"path\":\"$2\".*\"status\":$3"
  for ((i = 0; i < $4 * 10; i++)); do
    grep -q "$pattern" "$work/server.log" && return 0
    sleep 0.1
  done
  return 1
}

# Waits until the probe's latest report of state `name` matches the extended regular expression
# `pattern` and leaves its detail in $state_detail. The probe reports a state only once the
# page has painted it, and reports "null" when it stops holding, so the latest line is current.
# The detail's keys come in alphabetical order.
state_detail=
wait_for_state() { # name pattern seconds
  local line
  for ((i = 0; i < $3 * 10; i++)); do
    line=$(grep "^CREWDESK_PROBE_STATE $1 " "$work/probe-stdout.log" | tail -n 1 || true)
    if [[ -n "$line" && "${line#"CREWDESK_PROBE_STATE $1 "}" =~ $2 ]]; then
      state_detail=${line#"CREWDESK_PROBE_STATE $1 "}
      return 0
    fi
    kill -0 "$probe_pid" 2>/dev/null || fail "the host ended while waiting for $1"
    sleep 0.1
  done
  return 1
}

# Clicks the point the probe gave for `name` in $state_detail (CSS pixels; the view is at scale 1).
click_point() { # name
  [[ "$state_detail" =~ \"$1\":\[([0-9]+),([0-9]+)\] ]] || fail "the probe gave no point for $1: $state_detail"
  xdo mousemove --window "$window" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" click 1
}

# xdotool under a server without a window manager reports the focus model on every key; that is noise.
xdo() { xdotool "$@" 2> >(grep -v 'XGetInputFocus' >&2); }

username=host-smoke-pilot
password="host smoke pass $RANDOM$RANDOM"
cat >"$work/server.json" <<JSON
{
  "listen": "127.0.0.1:$api_port",
  "data_dir": "$work/data",
  "secrets_file": "$repo_root/config/local.json",
  "cors_origins": ["crewdesk://localhost"],
  "threads": 2,
  "auth": { "password": { "opslimit": 1, "memlimit_kib": 8192 } }
}
JSON
printf '%s\n' "$password" | "$server" user add "$username" --config "$work/server.json" --password-stdin >/dev/null
# The server never converts the base map itself; the map screenshot wants one.
"$server" import basemap "$repo_root/node_modules" --config "$work/server.json" >/dev/null
"$server" serve --config "$work/server.json" 2>"$work/server.log" &
server_pid=$!
for ((i = 0; i < 100; i++)); do
  grep -q '"event":"listening"' "$work/server.log" && break
  kill -0 "$server_pid" 2>/dev/null || fail "the server ended at start"
  sleep 0.1
done

# A throw-away profile: a first start, so the version animation runs before the gate.
export HOME=$work/home XDG_DATA_HOME=$work/xdg-data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
export NO_AT_BRIDGE=1
"$probe" >"$work/probe-stdout.log" 2>"$work/probe-stderr.log" &
probe_pid=$!

window=$(xdotool search --sync --onlyvisible --name '^CrewDesk$' | head -n 1)
[[ -n "$window" ]] || fail "no host window"

wait_for_state viewport '"devicePixelRatio":1[,}]' "$stage_wait_seconds" ||
  fail "the probe never reported the view at scale 1 (the click points are CSS pixels)"

# The gate: the compatibility page mounted with it checks the network against the server.
wait_for_request GET /crewdesk-api/health 200 "$stage_wait_seconds" || fail "the sign-in gate never appeared"
wait_for_state sign-in-form '"username":\[' "$stage_wait_seconds" || fail "the sign-in form never appeared"
import -window root "$out_dir/signin-gate.png"
echo "signin smoke: ok   the sign-in gate appeared (screenshot signin-gate.png)"

# Sign in: a click into each field, type, Enter.
click_point username
xdo key ctrl+a
xdo type --delay 20 "$username"
click_point password
xdo key ctrl+a
xdo type --delay 20 "$password"
xdo key Return
wait_for_request POST /crewdesk-api/auth/login/pre-auth 200 "$stage_wait_seconds" ||
  fail "the sealed sign-in never reached the server"
echo "signin smoke: ok   the sealed sign-in was accepted by the server"

wait_for_state render-mode '"mode":"app"' "$stage_wait_seconds" || fail "the application never entered the shell"
wait_for_state shell-navigation '"personal":\[' "$stage_wait_seconds" || fail "the shell's navigation never appeared"
import -window root "$out_dir/signin-shell.png"
echo "signin smoke: ok   the shell appeared (screenshot signin-shell.png)"

# The map loads its style after sign-in; one idle event after the style means it is drawn.
wait_for_state map '"idle":[1-9][0-9]*,"styleLoaded":true' "$stage_wait_seconds" || fail "the map never drew its style"
wait_for_state shell-navigation '"personal":\[' "$stage_wait_seconds" || fail "the shell's navigation went away"
import -window root "$out_dir/signin-shell-map.png"
echo "signin smoke: ok   the map drew its style in the shell (screenshot signin-shell-map.png)"

# The personal item opens the settings view; its sign-out button sits under the sections.
click_point personal
wait_for_state personal-panel '"signOut":\[' "$stage_wait_seconds" || fail "the personal panel never showed its sign-out button"
click_point signOut
wait_for_request POST /crewdesk-api/auth/logout 200 "$stage_wait_seconds" ||
  fail "the shell's sign-out never reached the server"
echo "signin smoke: ok   the shell's sign-out ended the session"

wait_for_state render-mode '"mode":"login"' "$stage_wait_seconds" || fail "the sign-out did not return to the gate"
wait_for_state sign-in-form '"username":\[' "$stage_wait_seconds" || fail "the sign-in form did not come back after sign-out"
import -window root "$out_dir/signin-after-sign-out.png"
refreshes=$(grep -c '"path":"/crewdesk-api/auth/refresh"' "$work/server.log" || true)
[[ "$refreshes" == 0 ]] || fail "unexpected token refreshes: $refreshes"
echo "signin smoke: all checks passed (screenshots in $out_dir)"
