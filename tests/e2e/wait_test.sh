#!/usr/bin/env bash
# The wait for a started program's window: ticks that fall due meanwhile
# start no second cycle and no second start; a window that appears in
# other case ends the wait; closing Tolvane during a wait ends it at once
# with "Stopped" last, and the started program keeps running.
#   wait_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

make_app <<INI
TITLE=Other Case
PROGRAM=$(watched_command "Other Case" "$WORK/other.starts" --never)
TITLE=Never Shown
PROGRAM=$(watched_command "Never Shown" "$WORK/never.starts" --never)
INI
app_start
app_wait_form 60 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"
poll "$(tick_seconds 1)" starts_are "$WORK/other.starts" 1 || fail "Other Case not started: $(messages)"
# Three ticks fall due while the cycle waits.
sleep $(( (3 * TIMER1_MS + 999) / 1000 ))
expect "starts of Other Case during its wait" "$(starts "$WORK/other.starts")" 1
expect "the log during the wait" "$(messages)" $'Started\nLoaded Settings\nRestarting Other Case'

show_target "OTHER case" "$WORK/present.starts"
poll 30 log_has "Restarted Other Case" || fail "the wait did not end on a window in other case: $(messages)"
poll 30 starts_are "$WORK/never.starts" 1 || fail "Never Shown not started: $(messages)"
never=$(starts_pids "$WORK/never.starts")

sleep 0.5
forms_close || fail "could not close the window"
closed=$(now_ms)
app_wait_exit "$APP_PID" 5 || fail "a close during the wait did not end Tolvane at once"
note "Tolvane ended $(( $(now_ms) - closed )) ms after the close"
expect "exit status" "$EXIT_STATUS" 0
expect_log Started "Loaded Settings" "Restarting Other Case" "Restarted Other Case" "Restarting Never Shown" Stopped
target_alive "$never" || fail "the started program ended with Tolvane"
