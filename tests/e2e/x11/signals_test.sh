#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP are close requests: "Stopped" is logged and
# the program ends, when idle and in the middle of a wait.
#   signals_test.sh BUILD_DIR WM
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" signals "$2"

for signal in TERM INT HUP; do
  note "SIG$signal, idle"
  make_app_dir </dev/null
  rm -f "$APP/Tolvane.log"
  start_tolvane
  wait_until 20 main_window_shown ||
    fail "no window"
  kill -"$signal" "$TOLVANE_PID"
  wait_exit "$TOLVANE_PID" 5 || fail "SIG$signal did not end it"
  [ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
  [ "$(log_messages)" = $'Started\nLoaded Settings\nStopped' ] || fail "log: $(log_messages)"
done

note "SIGTERM during a wait"
make_app_dir <<INI
TITLE=Never Shown
PROGRAM=$BUILD/x11_target --never --log $WORK/never.starts
INI
rm -f "$APP/Tolvane.log"
start_tolvane
wait_until 30 test -s "$WORK/never.starts" || fail "not started: $(log_messages)"
track "$(started_pid "$WORK/never.starts" 1)"
sleep 0.3
kill -TERM "$TOLVANE_PID"
wait_exit "$TOLVANE_PID" 3 || fail "SIGTERM during the wait did not end it at once"
[ "$(log_messages)" = $'Started\nLoaded Settings\nRestarting Never Shown\nStopped' ] || fail "log: $(log_messages)"
running "$(started_pid "$WORK/never.starts" 1)" || fail "the started program ended with Tolvane"
note "passed"
