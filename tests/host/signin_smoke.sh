#!/usr/bin/env bash
# Host sign-in smoke test: the probe build of the host (the real window, web view and resource
# table) under Xvfb against a real crewdesk-server with a fresh data directory and one account.
# It drives the window like a user with xdotool: waits for the sign-in gate, signs in through
# the sealed record, opens the personal panel in the shell and signs out again; screenshots of
# each stage are kept.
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
work=$(mktemp -d)
server_pid=
probe_pid=
cleanup() {
  for pid in "$probe_pid" "$server_pid"; do
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "signin smoke: FAIL $1" >&2
  echo "--- server log (last lines)" >&2
  tail -n 20 "$work/server.log" >&2 || true
  echo "--- host messages" >&2
  tail -n 20 "$work/probe-stderr.log" >&2 || true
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

# The gate: the compatibility page mounted with it checks the network against the server.
wait_for_request GET /crewdesk-api/health 200 "$stage_wait_seconds" || fail "the sign-in gate never appeared"
sleep 1.5 # the sign-in view fades in after the session check
import -window root "$out_dir/signin-gate.png"
echo "signin smoke: ok   the sign-in gate appeared (screenshot signin-gate.png)"

# Sign in with the keyboard: a click on the background, Tab to the user name, type, Tab, type, Enter.
signed_in=
for attempt in 1 2 3; do
  xdo mousemove --window "$window" 30 30 click 1
  xdo key Tab ctrl+a
  xdo type --delay 20 "$username"
  xdo key Tab ctrl+a
  xdo type --delay 20 "$password"
  xdo key Return
  if wait_for_request POST /crewdesk-api/auth/login/pre-auth 200 10; then
    signed_in=1
    break
  fi
  echo "signin smoke: sign-in attempt $attempt not seen by the server; again"
done
[[ -n "$signed_in" ]] || fail "the sealed sign-in never reached the server"
echo "signin smoke: ok   the sealed sign-in was accepted by the server"

# The shell: the navigation bar's personal item (sixth, 48 px bar, 42 px per item) and the settings
# view's sign-out button under its sections (account and personalisation open, the others folded).
sleep 1.5 # the sign-in view's fade into the shell
import -window root "$out_dir/signin-shell.png"
signed_out=
for attempt in 1 2 3; do
  xdo mousemove --window "$window" 24 237 click 1
  sleep 0.6 # the side panel slides in
  xdo mousemove --window "$window" 228 1122 click 1
  if wait_for_request POST /crewdesk-api/auth/logout 200 5; then
    signed_out=1
    break
  fi
done
[[ -n "$signed_out" ]] || fail "the shell's sign-out never reached the server"
echo "signin smoke: ok   the shell appeared and its sign-out ended the session"

sleep 1
import -window root "$out_dir/signin-after-sign-out.png"
refreshes=$(grep -c '"path":"/crewdesk-api/auth/refresh"' "$work/server.log" || true)
[[ "$refreshes" == 0 ]] || fail "unexpected token refreshes: $refreshes"
echo "signin smoke: all checks passed (screenshots in $out_dir)"
