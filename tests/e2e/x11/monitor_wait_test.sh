#!/usr/bin/env bash
# The wait for a started program's window: a program that ends at once
# leaves no zombie, and a window that appears in other case within the
# grace period after that end ends the wait; the wait for a program still
# running sleeps between its polls and has no time-out; closing Tolvane
# during it ends it at once with "Stopped" last while the started program
# keeps running.
#   monitor_wait_test.sh BUILD_DIR WM
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" monitor_wait "$2"

make_app_dir <<INI
TITLE=Quick Exit
PROGRAM=$BUILD/x11_target --exit --log $WORK/quick.starts
TITLE=Never Shown
PROGRAM=$BUILD/x11_target --never --log $WORK/never.starts
INI
start_tolvane
wait_until 30 test -s "$WORK/quick.starts" || fail "Quick Exit not started: $(log_messages)"
sleep 1
[ -z "$(zombie_children "$TOLVANE_PID")" ] || fail "zombies: $(zombie_children "$TOLVANE_PID")"

log_has "Restarted Quick Exit" && fail "wait ended without a window"
"$BUILD/x11_target" --title 'QUICK exit' &
track $!
wait_until 8 log_has "Restarted Quick Exit" || fail "the wait did not end on a window in other case: $(log_messages)"
[ "$(line_count "$WORK/quick.starts")" -eq 1 ] || fail "started again within the cycle"

wait_until 10 test -s "$WORK/never.starts" || fail "Never Shown not started: $(log_messages)"
never=$(started_pid "$WORK/never.starts" 1)
track "$never"
# CPU time of the wait, which polls every 25 ms (a figure, not a limit):
# nanoseconds on a CPU, from the scheduler's account of the process. The
# program runs, so the wait outlasts a Timer1 period.
cpu_ns() { awk '{print $1}' "/proc/$TOLVANE_PID/schedstat"; }
before=$(cpu_ns)
sleep 10
used=$(( $(cpu_ns) - before ))
note "CPU during a 10 s wait: $((used / 1000000)) ms ($(awk -v ns="$used" 'BEGIN {printf "%.2f", ns / 1e10 * 100}')% of one core)"

sleep 0.5
"$BUILD/x11_probe" close "$(main_window)"
wait_exit "$TOLVANE_PID" 3 || fail "a close during the wait did not end Tolvane at once"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
expected=$(printf '%s\n' Started "Loaded Settings" "Restarting Quick Exit" "Restarted Quick Exit" \
  "Restarting Never Shown" Stopped)
[ "$(log_messages)" = "$expected" ] || fail "log: $(log_messages)"
running "$never" || fail "the started program ended with Tolvane"
note "passed"
