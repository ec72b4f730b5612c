# shellcheck shell=bash
# Shared steps of the server benchmark scripts, sourced after they `cd` to the repository:
# a scratch folder removed on exit (with the server, once started), a free loopback port, the
# server started and waited for, its client key, and the figures of a wrk report.

work=$(mktemp -d)
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A free TCP port on the loopback address.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# start_server SERVER_BIN SETTINGS_FILE ORIGIN: serves in the background (log in
# $work/server.log) and waits until ORIGIN/crewdesk-api/health answers.
start_server() {
  "$1" serve --config "$2" 2> "$work/server.log" &
  server_pid=$!
  for _ in $(seq 100); do
    curl -sf "$3/crewdesk-api/health" > /dev/null && return 0
    sleep 0.1
  done
  echo "the server did not answer at $3 (log: $work/server.log)" >&2
  return 1
}

# The client access key of a secrets file.
client_key() {
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["clientAccessKey"])' "$1"
}

# Figures of a wrk --latency report on stdin: the p99 latency in milliseconds, the requests
# per second, and the count of non-2xx answers (empty when there were none).
p99_ms() {
  awk '$1 == "99%" { v = $2; if (v ~ /us$/) { sub(/us$/, "", v); v /= 1000 } else if (v ~ /ms$/) { sub(/ms$/, "", v) } else if (v ~ /s$/) { sub(/s$/, "", v); v *= 1000 } print v }'
}
rps() { awk '/^Requests\/sec:/ { print $2 }'; }
non_2xx() { awk '/Non-2xx/ { print $NF }'; }
