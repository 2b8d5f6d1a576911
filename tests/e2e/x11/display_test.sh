#!/usr/bin/env bash
# Without a usable display Tolvane says so and fails; when the X server
# goes away it says so and fails at once, idle or in the middle of a wait,
# instead of hanging or spinning.
#   display_test.sh BUILD_DIR WM
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" display "$2"
make_app_dir </dev/null

note "no DISPLAY"
(cd "$APP" && env -u DISPLAY ./tolvane </dev/null >"$WORK/stdout.txt" 2>"$WORK/stderr.txt")
status=$?
[ "$status" -ne 0 ] || fail "exit status 0 without a display"
file_is "$WORK/stderr.txt" "Tolvane: Cannot open the X display: DISPLAY is not set" || fail "stderr: $(cat "$WORK/stderr.txt")"
[ ! -e "$APP/Tolvane.log" ] || fail "logged without a display"

note "a display that does not answer"
(cd "$APP" && DISPLAY=:987 ./tolvane </dev/null >"$WORK/stdout.txt" 2>"$WORK/stderr.txt")
status=$?
[ "$status" -ne 0 ] || fail "exit status 0 without a display"
file_is "$WORK/stderr.txt" 'Tolvane: Cannot open the X display ":987"' || fail "stderr: $(cat "$WORK/stderr.txt")"

# lose_server DESCRIPTION: ends the X server under a running Tolvane.
lose_server() {
  local display=$DISPLAY
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
  wait_exit "$TOLVANE_PID" 5 || fail "still running 5 s after the X server went ($1)"
  [ "$EXIT_STATUS" -ne 0 ] || fail "exit status 0 after the X server went ($1)"
  grep -qxF "Tolvane: lost the connection to the X server $display" "$WORK/stderr.txt" ||
    fail "stderr ($1): $(cat "$WORK/stderr.txt")"
}

note "the X server goes, Tolvane idle"
start_tolvane
wait_until 20 main_window_shown || fail "no window"
lose_server idle

note "the X server goes during a wait"
start_xvfb
make_app_dir <<INI
TITLE=Never Shown
PROGRAM=$BUILD/x11_target --never --log $WORK/never.starts
INI
start_tolvane
wait_until 30 test -s "$WORK/never.starts" || fail "not started: $(log_messages)"
track "$(started_pid "$WORK/never.starts" 1)"
lose_server "in a wait"
note "passed"
