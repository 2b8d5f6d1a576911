#!/usr/bin/env bash
# The X11 figures of a desktop without a window manager, each beside the
# windows of another client (x11_bench_target), on an Xvfb of its own:
#   bench/x11_wait_figures.sh BUILD_DIR [SECONDS]
# BUILD_DIR: a Release build with TOLVANE_BENCH (tolvane, x11_scale_bench,
# x11_seen_bench, x11_bench_target). Prints one line each:
#   cycle      a quiet cycle of 10,000 entries on 10,000 windows
#   seen       how soon the view sees a window made among 10,000 windows
#   idle_wait  the real program waiting for a window that never comes,
#              beside 1,000 windows: its wakes a second over SECONDS
#              (voluntary and involuntary context switches)
#   churn_wait the same wait while another client makes and destroys 500
#              windows a second: the program's share of a core
# Everything it starts it ends by its own pid.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-10}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

read -r display xvfb < <("$here/scripts/start-xvfb" "$work/xvfb.log")
pids+=("$xvfb")
export DISPLAY=:$display

# Starts N windows of another client captioned PREFIX1..PREFIXN, unmapped
# (made in seconds), and waits until the server has them all.
holder() {
  "$build/x11_bench_target" --title "$2" --count "$1" --unmapped --stamp "$work/$2.stamps" &
  pids+=("$!")
  for _ in $(seq 1200); do
    [ "$(grep -c appeared "$work/$2.stamps" 2>/dev/null || true)" -ge "$1" ] && return 0
    sleep 0.05
  done
  echo "x11_wait_figures: the $1 windows did not appear" >&2
  exit 1
}
end_last() {  # ends the last process started, by its pid
  local pid=${pids[-1]}
  kill "$pid"; wait "$pid" 2>/dev/null || true
  unset 'pids[-1]'
}
ticks() {  # CPU ticks (user and system) of a process
  awk '{print $14 + $15}' "/proc/$1/stat"
}
switches() {  # context switches of a process, voluntary and not
  awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status"
}

holder 10000 Big
echo "cycle $("$build/x11_scale_bench" 10000 10000 Big 2)"
echo "seen $("$build/x11_seen_bench" 20)"
end_last

holder 1000 Small
app=$work/app
mkdir "$app"
cp "$build/tolvane" "$app/"
printf 'TITLE=Never Window\r\nPROGRAM=%s --title "Never Window" --never\r\n' "$build/x11_bench_target" \
  >"$app/tolvane.ini"
"$app/tolvane" >"$work/tolvane.out" 2>&1 &
program=$!
pids+=("$program")
for _ in $(seq 600); do
  grep -q "Restarting Never Window" "$app/Tolvane.log" 2>/dev/null && break
  sleep 0.1
done
grep -q "Restarting Never Window" "$app/Tolvane.log" || { echo "x11_wait_figures: the wait did not begin" >&2; exit 1; }
sleep 1
hz=$(getconf CLK_TCK)
s0=$(switches "$program")
sleep "$seconds"
s1=$(switches "$program")
echo "idle_wait wakes_per_s=$(echo "scale=2; ($s1 - $s0) / $seconds" | bc)"

"$build/x11_bench_target" --title Churn --never --churn 500 &
pids+=("$!")
sleep 1
t0=$(ticks "$program")
sleep "$seconds"
t1=$(ticks "$program")
echo "churn_wait core_share_percent=$(echo "scale=1; 100 * ($t1 - $t0) / $hz / $seconds" | bc)"
