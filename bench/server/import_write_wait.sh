#!/usr/bin/env bash
# How long user writes wait for the database while the world data is imported over an
# already imported set (the new set is written, the sets switch, the old one is removed).
#   bench/server/import_write_wait.sh SERVER_BIN
# A writer process records one history row every 20 ms with the server's 5 s busy time-out
# (BEGIN IMMEDIATE, upsert, COMMIT, as the history operation does) from before the import
# starts until it ends, and prints how many writes there were, how many gave up, and the
# median, p99 and longest write, when the longest happened, and how much of a write was the
# wait for the lock (the rest is the commit, which may include a WAL checkpoint).
set -euo pipefail
cd "$(dirname "$0")/../.."
server=${1:-build/bin/crewdesk-server}
navdata=${CREWDESK_NAVDATA_DIR:-build/navdata}
[[ -x $server ]] || { echo "not built: $server"; exit 1; }

. bench/lib.sh

scripts/fetch-navdata "$navdata"
data="$work/data"
echo "-- first import (the set that the measured import replaces)"
"$server" import xplane "$navdata" --data "$data" 2> /dev/null | sed -n '1p'
echo "bench password" | "$server" user add pilot --password-stdin --data "$data" > /dev/null

cat > "$work/writer.py" <<'PY'
import sqlite3, sys, time, os
db, stop, out = sys.argv[1], sys.argv[2], sys.argv[3]
c = sqlite3.connect(db, timeout=5.0, isolation_level=None)
c.execute("PRAGMA synchronous = NORMAL")  # as the server's connections
waits, failed, n = [], 0, 0
while not os.path.exists(stop):
    n += 1
    t0 = time.monotonic()
    try:
        c.execute("BEGIN IMMEDIATE")
        t1 = time.monotonic()
        now = int(time.time())
        c.execute("INSERT INTO history (user_id, item_type, item_id, item_id_numeric, created_at, "
                  "updated_at) VALUES (1, 'airport', ?, 0, ?, ?) ON CONFLICT (user_id, item_type, "
                  "item_id) DO UPDATE SET updated_at = excluded.updated_at", (str(n % 50), now, now))
        c.execute("COMMIT")
        waits.append((time.monotonic() - t0, t0, t1 - t0))
    except sqlite3.OperationalError:
        failed += 1
        try:
            c.execute("ROLLBACK")
        except sqlite3.OperationalError:
            pass
    time.sleep(0.02)
with open(out, "w") as f:
    for w, t, lock in waits:
        f.write(f"{w:.6f} {t:.6f} {lock:.6f}\n")
print(f"{n} writes, {failed} gave up after the 5 s busy time-out")
PY

rm -f "$work/stop"
python3 "$work/writer.py" "$data/crewdesk.db" "$work/stop" "$work/waits" > "$work/writer.out" &
writer=$!
sleep 0.5
echo "-- second import with a writer every 20 ms"
start=$(python3 -c 'import time; print(time.monotonic())')
"$server" import xplane "$navdata" --data "$data" 2> /dev/null | sed -n '1p'
end=$(python3 -c 'import time; print(time.monotonic())')
sleep 0.5
touch "$work/stop"
wait "$writer"
cat "$work/writer.out"
sort -n "$work/waits" | awk -v s="$start" -v e="$end" '
  { w[NR] = $1; t[NR] = $2; l[NR] = $3; if ($1 > 1) slow++; if ($1 > 0.1) waited++
    if ($3 > lock) lock = $3 }
  END {
    if (NR == 0) { print "no write succeeded"; exit }
    p = int(NR * 0.99); if (p < 1) p = 1
    printf "wait: median %.1f ms, p99 %.1f ms, longest %.1f ms (%.1f s after the import started; it took %.1f s); %d waits over 100 ms, %d over 1 s\n",
      1000 * w[int((NR + 1) / 2)], 1000 * w[p], 1000 * w[NR], t[NR] - s, e - s, waited, slow
    printf "longest wait for the write lock alone (BEGIN IMMEDIATE): %.1f ms; the longest write spent %.1f ms waiting for the lock, the rest committing\n",
      1000 * lock, 1000 * l[NR]
  }'
