#!/usr/bin/env bash
# Idle cost of the client at the table: the scripted server accepts the login, the test lobby
# starts the client on the offscreen platform (1280x1024 screen, framed window), and once the
# client is logged in and waiting, the CPU time of the client, of an empty Qt window and of an
# empty window with a 50 ms timer (the scheduler's rate) started beside it is read from /proc
# over the same span. Prints each as a percentage of one core. The scheduler's tick sleeps at
# an idle table, so the client should cost less than the window with the 50 ms timer.
#
#   bench/idle/idle_cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build, 30)
#   IDLE_PERF=file also records a perf profile of the client over the span.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
seconds=${2:-30}
client="$build/src/app/morvask"
server="$build/tests/peers/morvask-peer-server"
lobby="$build/tests/peers/morvask-peer-lobby"
empty="$build/bench/idle/idle_empty_window"
for p in "$client" "$server" "$lobby" "$empty"; do
  [ -x "$p" ] || { echo "idle_cpu: $p is not built" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  set +e
  exec 4>&- 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/screen.json" <<JSON
{ "screens": [ { "name": "primary", "x": 0, "y": 0, "width": 1280, "height": 1024,
  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] }
JSON
export QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json"

wait_for() { # file, tenths of a second, text
  local n=0
  until grep -qF -- "$3" "$1" 2>/dev/null; do
    n=$((n + 1)); [ "$n" -le "$2" ] || return 1; sleep 0.1
  done
}

"$server" --accept-login >"$work/server.log" 2>&1 &
pids+=($!)
wait_for "$work/server.log" 100 "listening on" || { cat "$work/server.log" >&2; exit 1; }
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.log" | head -n 1)

line="idle\$idle-password\$127.0.0.1\$$port\$idle\$0\$\$\$\$\$0\$\$\$"
mkdir -m 700 "$work/run"
mkfifo "$work/lobby.in"
exec 4<>"$work/lobby.in"
MORVASK_TRACE="$work/trace.txt" "$lobby" --runtime-dir "$work/run" --start "$client" \
  --line "$line" <"$work/lobby.in" >"$work/lobby.log" 2>"$work/lobby.err" &
pids+=($!)
wait_for "$work/trace.txt" 300 $'sysmsg\t0\t连接服务器成功！' ||
  { echo "idle_cpu: no login within 30 s" >&2; cat "$work/lobby.log" >&2; exit 1; }
client_pid=$(pgrep -P "${pids[1]}" -x morvask | head -n 1)
[ -n "$client_pid" ] || { echo "idle_cpu: the client process was not found" >&2; exit 1; }
pids+=("$client_pid")

"$empty" &
empty_pid=$!
pids+=("$empty_pid")
"$empty" --tick 50 &
ticking_pid=$!
pids+=("$ticking_pid")

sleep 5 # both settle: the window is shown and painted, the login's work is done

ticks() { # utime + stime of a process, in clock ticks
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}
hz=$(getconf CLK_TCK)
c0=$(ticks "$client_pid"); e0=$(ticks "$empty_pid"); k0=$(ticks "$ticking_pid"); t0=$(date +%s.%N)
if [ -n "${IDLE_PERF:-}" ]; then # a profile of the client over the span, for a look with perf report
  perf record -q --call-graph dwarf,16384 -o "$IDLE_PERF" -p "$client_pid" -- sleep "$seconds" 2>/dev/null
else
  sleep "$seconds"
fi
c1=$(ticks "$client_pid"); e1=$(ticks "$empty_pid"); k1=$(ticks "$ticking_pid"); t1=$(date +%s.%N)

awk -v c="$((c1 - c0))" -v e="$((e1 - e0))" -v k="$((k1 - k0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" 'BEGIN {
  span = t1 - t0
  printf "idle over %.1f s (offscreen, 1280x1024):\n", span
  printf "  client at the table  %6.2f %% of a core (%d ticks)\n", 100 * c / hz / span, c
  printf "  empty Qt window      %6.2f %% of a core (%d ticks)\n", 100 * e / hz / span, e
  printf "  empty window, 50 ms  %6.2f %% of a core (%d ticks): an empty timer at the\n", 100 * k / hz / span, k
  printf "                                 scheduler\x27s rate when it has work\n"
}'
