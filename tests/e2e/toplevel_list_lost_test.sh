#!/usr/bin/env bash
# A Wayland list that is lost keeps its windows: when the compositor drops
# Tolvane, fails its list with a protocol error or finishes the list,
# Tolvane says so once on stderr, connects again at the next tick and says
# that the list is back; the native window that the list showed is never
# restarted meanwhile. When the compositor ends, nothing is started for
# 25 s and Tolvane keeps running; a new compositor on the same socket is
# followed again: its list, without the window, has it restarted once.
#   toplevel_list_lost_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh" "$@"
source "$FAULTS/wayland.sh"
wayland_setup xvfb
use_quick_program
start_fixture

fixture_say "add first Fixture Window"
make_app <<END
TITLE=Fixture Window
PROGRAM=sh -c 'echo started \$\$ >>$WORK/program.starts; echo "add again Fixture Window" >$FIXTURE_CONTROL; exec sleep 3600'
END
app_start_loaded
err=$WORK/tolvane.err
lost_lines() {
  grep -F "Tolvane: lost the connection to the Wayland compositor at WAYLAND_DISPLAY=$WAYLAND_DISPLAY while " "$err" |
    grep -cF "; the windows it showed count as present until it returns"
}
back_lines() { grep -cxF "Tolvane: the Wayland compositor at WAYLAND_DISPLAY=$WAYLAND_DISPLAY is back; Tolvane follows its window list again" "$err"; }

n=0
for upset in drop error finish; do
  n=$((n + 1))
  fixture_say "$upset"
  poll "$(tick_seconds 2)" eval '[ "$(back_lines)" -eq $n ]' ||
    fail "after \"$upset\": $(lost_lines) lost and $(back_lines) back lines, $n of each expected: $(cat "$err")"
  [ "$(lost_lines)" -eq $n ] || fail "after \"$upset\": $(lost_lines) lines of the loss: $(cat "$err")"
done
note "$(grep -c . "$err") lines on stderr: $(tr '\n' '|' <"$err")"
# Three ticks on the list that is back.
sleep $((3 * TIMER1_MS / 1000))
[ -z "$(lines_after_load)" ] || fail "logged while the list came and went: $(lines_after_load | tr '\n' '|')"

# The compositor ends: the window counts as present for as long as it is away.
stop_fixture
poll "$(tick_seconds 1)" eval '[ "$(lost_lines)" -eq 4 ]' || fail "the end of the compositor not said: $(cat "$err")"
sleep 25
alive "$APP_PID" || fail "Tolvane ended while its compositor was away: $(cat "$err")"
[ -z "$(lines_after_load)" ] || fail "logged while the compositor was away: $(lines_after_load | tr '\n' '|')"
[ "$(grep -c . "$err")" -eq 7 ] || fail "stderr while the compositor was away: $(cat "$err")"

# A new compositor, without the window: followed again, the window restarted once.
start_fixture
poll "$(tick_seconds 2)" eval '[ "$(back_lines)" -eq 4 ]' || fail "the new compositor not followed: $(cat "$err")"
poll "$(tick_seconds 2)" eval '[ "$(count_message "Restarted Fixture Window")" -eq 1 ]' ||
  fail "the window missing from the new compositor was not restarted: $(messages | tr '\n' '|')"
sleep $((3 * TIMER1_MS / 1000))
[ "$(count_message "Restarting Fixture Window")" -eq 1 ] || fail "restarted again: $(messages | tr '\n' '|')"
[ "$(starts "$WORK/program.starts")" -eq 1 ] || fail "$(starts "$WORK/program.starts") starts"
note "lost three ways and back, away 25 s with nothing started, followed again on a new compositor"
