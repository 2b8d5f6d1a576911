#!/usr/bin/env bash
# On a compositor that offers ext_foreign_toplevel_list_v1 (the fixture:
# it has windows only because the test says so), Tolvane reads that list:
# a window there at its start is present (no restart for two ticks); when
# it closes, the next tick restarts it, and the started program (which
# tells the fixture to add the window 2 s later) ends the wait when its
# window arrives; the next tick finds it. A window retitled away is
# missing again, one retitled back before the tick is not restarted.
# Tolvane's own window is on an Xvfb of the test's own.
#   toplevel_list_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh" "$@"
source "$FAULTS/wayland.sh"
wayland_setup xvfb
start_fixture

fixture_say "add first Fixture Window" "add other Other Window"
make_app <<END
TITLE=Fixture Window
PROGRAM=sh -c 'echo started \$\$ >>$(quoted_path "$WORK/program.starts"); sleep 2; echo "add again Fixture Window" >$(quoted_path "$FIXTURE_CONTROL"); exec sleep 3600'
END
app_start_loaded
sleep 21
after=$(lines_after_load)
[ -z "$after" ] || fail "logged after \"Loaded Settings\" with the window there: $(echo "$after" | tr '\n' '|')"
[ -s "$WORK/tolvane.err" ] && grep -qai "wayland" "$WORK/tolvane.err" && fail "a notice: $(cat "$WORK/tolvane.err")"

# Lost: closed just after a tick; the next one restarts it.
# Each wait below is for the next tick, within 10 s, and what follows it.
fixture_say "close first"
poll 25 eval '[ "$(count_message "Restarting Fixture Window")" -eq 1 ]' ||
  fail "the closed window was not restarted: $(messages | tr '\n' '|')"
poll 25 eval '[ "$(count_message "Restarted Fixture Window")" -eq 1 ]' ||
  fail "the wait did not end when the window came: $(messages | tr '\n' '|')"
[ "$(fixture_windows | grep -c 'Fixture Window$')" -eq 1 ] || fail "the fixture holds: $(fixture_windows)"
[ "$(starts "$WORK/program.starts")" -eq 1 ] || fail "$(starts "$WORK/program.starts") starts"

# Found again by the next tick; a title that changes away and back
# between two ticks changes nothing.
restarted_at=$SECONDS
fixture_say "title again Elsewhere"
sleep 0.5
fixture_say "title again Fixture Window"
sleep $(( 12 - (SECONDS - restarted_at) ))
[ "$(count_message "Restarting Fixture Window")" -eq 1 ] || fail "restarted again: $(messages | tr '\n' '|')"

# Retitled away for good: missing at the next tick.
fixture_say "title again Not It"
poll 25 eval '[ "$(count_message "Restarting Fixture Window")" -eq 2 ]' ||
  fail "a window retitled away was still seen: $(messages | tr '\n' '|')"
note "seen at the start, lost when closed, found again, lost when retitled"
