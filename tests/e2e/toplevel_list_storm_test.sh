#!/usr/bin/env bash
# A storm of title changes never makes the compositor drop Tolvane: 200,000
# changes of another window's title, at the pace of a compositor that
# passes on what a client sets as fast as it can, while Tolvane ticks, and
# again while it waits for a started program's window, which it then finds.
# A compositor drops a client that leaves its events unread for long (one
# of libwayland 1.21 drops the events that do not fit and the client only
# at its next request: the close at the end makes one).
#   toplevel_list_storm_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh" "$@"
source "$FAULTS/wayland.sh"
wayland_setup xvfb
use_quick_program
start_fixture

changes=200000
pace=20  # a millisecond: 10 s a storm, the compositor's socket buffer holds about 250 ms of it
fixture_say "add first Fixture Window" "add busy Busy Window"
make_app <<END
TITLE=Fixture Window
PROGRAM=sh -c 'echo started \$\$ >>$WORK/program.starts; sleep 4; echo "add again Fixture Window" >$FIXTURE_CONTROL; exec sleep 3600'
END
app_start_loaded

storms_ended() { grep -c '^storm ended' "$WORK/fixture.log"; }
# storm WHEN: a storm, and Tolvane still connected when it has passed.
storm() {
  local before
  before=$(storms_ended)
  fixture_say "storm busy $changes $pace"
  poll 120 eval '[ "$(storms_ended)" -gt $before ]' || fail "the storm $1 did not end"
  ! grep -q '^client gone' "$WORK/fixture.log" || fail "the compositor dropped Tolvane in the storm $1: $(cat "$WORK/tolvane.err")"
  ! grep -q . "$WORK/tolvane.err" || fail "stderr after the storm $1: $(cat "$WORK/tolvane.err")"
  alive "$APP_PID" || fail "Tolvane ended in the storm $1"
}

storm "between ticks"
[ -z "$(lines_after_load)" ] || fail "logged in the storm: $(lines_after_load | tr '\n' '|')"

fixture_say "close first"
poll "$(tick_seconds 1)" eval '[ "$(count_message "Restarting Fixture Window")" -eq 1 ]' ||
  fail "the closed window was not restarted: $(messages | tr '\n' '|')"
storm "in a wait"
poll 15 eval '[ "$(count_message "Restarted Fixture Window")" -eq 1 ]' ||
  fail "the wait did not end when the window came: $(messages | tr '\n' '|')"
[ "$(starts "$WORK/program.starts")" -eq 1 ] || fail "$(starts "$WORK/program.starts") starts"

# Still followed: the window closes, Tolvane lets its handle go, and the
# next tick restarts it.
fixture_say "close again"
poll "$(tick_seconds 1)" eval '[ "$(count_message "Restarting Fixture Window")" -eq 2 ]' ||
  fail "the window closed after the storms was not restarted: $(messages | tr '\n' '|')"
! grep -q '^client gone' "$WORK/fixture.log" || fail "the compositor dropped Tolvane: $(cat "$WORK/tolvane.err")"
note "two storms of $changes title changes at $pace a millisecond, Tolvane connected all along"
