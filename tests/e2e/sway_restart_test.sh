#!/usr/bin/env bash
# On sway, a native window that closes is restarted once and found again:
# its program (a shell that sleeps 6 s, then becomes foot) is started once,
# the wait ends when its window appears and not before, and afterwards
# sway shows one window of that title and the next tick restarts nothing.
# The wait sleeps: Tolvane's CPU over the slow start stays under 1%.
#   sway_restart_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh" "$@"
source "$FAULTS/wayland.sh"
wayland_setup
start_sway

slow=6
start_helper foot --log-level=warning --title "Slow Foot" sh -c 'exec sleep 3600'
first_foot=$STARTED_PID
poll 20 eval '[ "$(sway_count "Slow Foot")" -eq 1 ]' || fail "no first foot window: $(sway_titles | tr '\n' '|')"

# The wrapper records foot's pid ($$ of the shell that execs foot) itself.
make_app <<END
TITLE=Slow Foot
PROGRAM=sh -c 'sleep $slow; echo started \$\$ >>$(quoted_path "$WORK/foot.starts"); exec foot --log-level=warning --title "Slow Foot" sleep 3600'
END
app_start_loaded

# Closed between two ticks.
kill "$first_foot"
poll 10 eval '[ "$(sway_count "Slow Foot")" -eq 0 ]' || fail "the first foot did not close"
poll 30 eval '[ "$(count_message "Restarting Slow Foot")" -ge 1 ]' ||
  fail "not restarted: $(messages | tr '\n' '|')"
cpu_before=$(cpu_seconds "$APP_PID")
waited_from=$(now_ms)
poll $((slow + 20)) eval '[ "$(count_message "Restarted Slow Foot")" -ge 1 ]' ||
  fail "the wait did not end: $(messages | tr '\n' '|') (stderr: $(cat "$WORK/tolvane.err"))"
waited=$(( $(now_ms) - waited_from ))
cpu=$(awk -v a="$cpu_before" -v b="$(cpu_seconds "$APP_PID")" 'BEGIN {printf "%.2f", b - a}')
note "waited $waited ms for the slow foot; Tolvane's CPU meanwhile ${cpu} s"
[ "$waited" -ge $(( (slow - 2) * 1000 )) ] || fail "the wait ended after $waited ms, before the window appeared"
[ "$(sway_count "Slow Foot")" -eq 1 ] || fail "the wait ended without the window: $(sway_titles | tr '\n' '|')"
awk -v c="$cpu" -v w="$waited" 'BEGIN {exit !(c * 1000 < w / 100)}' ||
  fail "the wait used ${cpu} s of CPU in $waited ms (1% is $((waited / 100)) ms)"

# The next tick finds it: one start, one window, no second restart.
sleep 12
[ "$(starts "$WORK/foot.starts")" -eq 1 ] || fail "$(starts "$WORK/foot.starts") starts of foot"
[ "$(count_message "Restarting Slow Foot")" -eq 1 ] || fail "restarted again: $(messages | tr '\n' '|')"
[ "$(sway_count "Slow Foot")" -eq 1 ] || fail "sway shows $(sway_count "Slow Foot") windows titled Slow Foot"
