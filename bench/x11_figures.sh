#!/usr/bin/env bash
# The Linux build's figures, each on a fresh Xvfb without a window manager
# (with one for the lookup too): time from start to a shown window, the
# resident memory of an idle Tolvane, the CPU that a 10 s wait costs, and
# the cost of the window lookup on a desktop of 100 windows.
#   bench/x11_figures.sh [BUILD_DIR]   (default build/linux, configured
#                                       with -DTOLVANE_BENCH=ON)
source "$(dirname "$0")/../tests/e2e/x11/lib.sh"
build=${1:-$(dirname "$0")/../build/linux}
e2e_setup "$build" figures none

make_app_dir <<INI
TITLE=Never Shown
PROGRAM=$BUILD/x11_target --never --log $WORK/never.starts
INI

# Start to shown window, five times.
times=()
for i in 1 2 3 4 5; do
  rm -f "$APP/Tolvane.log"
  read -r ms pid < <(cd "$APP" && "$BUILD/x11_probe" time-to-window Tolvane ./tolvane 2>/dev/null)
  times+=("$ms")
  kill "$pid"
  wait_until 5 ended "$pid"
done
echo "start to shown window: ${times[*]} ms"

start_tolvane
wait_until 20 main_window_shown || fail "no window"
sleep 15
echo "idle after 15 s: $(grep VmRSS "/proc/$TOLVANE_PID/status" | tr -s ' \t' ' ')"
wait_until 30 test -s "$WORK/never.starts" || fail "the target was not started"
track "$(started_pid "$WORK/never.starts" 1)"
cpu_ns() { awk '{print $1}' "/proc/$TOLVANE_PID/schedstat"; }
before=$(cpu_ns)
sleep 10
used=$(( $(cpu_ns) - before ))
echo "CPU during a 10 s wait: $((used / 1000000)) ms ($(awk -v ns="$used" 'BEGIN {printf "%.2f", ns / 1e10 * 100}')% of one core)"
echo "in the wait: $(grep VmRSS "/proc/$TOLVANE_PID/status" | tr -s ' \t' ' ')"

if [ -x "$BUILD/x11_lookup_bench" ]; then
  "$BUILD/x11_lookup_bench"
else
  echo "(x11_lookup_bench not built: configure with -DTOLVANE_BENCH=ON)"
fi
