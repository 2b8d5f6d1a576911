#!/usr/bin/env bash
# An X protocol error on Tolvane's connection ends nothing: a drag over
# its window whose source program has ended makes it ask that window for
# the drag's types and answer it, and both requests fail with BadWindow.
# Tolvane ignores the errors (with TOLVANE_X_ERRORS set it names them on
# stderr, which shows that they came), logs nothing of them, keeps
# answering and watching, and closes as ever.
#   x_error_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh"
[ "$PLATFORM" = linux ] || { echo "SKIP: X11 only"; exit 77; }
fault_setup

make_app <<INI
TITLE=X Error Target
PROGRAM=$(watched_command "X Error Target" "$WORK/target.starts")
INI
export TOLVANE_X_ERRORS=1
app_start
app_wait_form 30 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"
poll "$(tick_seconds 1)" log_has "Restarted X Error Target" || fail "the first cycle did not end: $(messages)"

"$BUILD/fault_x11_probe" gone-drag "$(form_windows | head -n 1)" || fail "the drag was not sent"
poll 10 grep -q '^Tolvane: X error ignored: BadWindow' "$WORK/tolvane.err" ||
  fail "stderr names no ignored X error: $(cat "$WORK/tolvane.err")"
pings=$(forms_ping 2) || fail "the window stopped answering after the errors: $pings"
alive "$APP_PID" || fail "Tolvane ended after the errors (stderr: $(cat "$WORK/tolvane.err"))"

# Still watching: the target closed by hand is started again.
window_close "X Error Target" || fail "could not close the target's window"
poll "$(tick_seconds 2)" log_count_is "Restarted X Error Target" 2 || fail "not restarted: $(messages)"
forms_close || fail "could not close the window"
app_wait_exit "$APP_PID" 20 || fail "still running 20 s after the close"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
expect_log "Started" "Loaded Settings" "Restarting X Error Target" "Restarted X Error Target" \
  "Restarting X Error Target" "Restarted X Error Target" "Stopped"
