#!/usr/bin/env bash
# On Linux SIGTERM, SIGINT and SIGHUP are close requests: "Stopped" is
# logged and the program ends with status 0, when idle and in the middle of
# a wait, where the started program keeps running.
#   signals_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

for signal in TERM INT HUP; do
  note "SIG$signal, idle"
  make_app </dev/null
  rm -f "$APP/Tolvane.log"
  app_start
  app_wait_form 20 || fail "no window"
  kill -"$signal" "$APP_PID"
  app_wait_exit "$APP_PID" 5 || fail "SIG$signal did not end it"
  expect "exit status after SIG$signal" "$EXIT_STATUS" 0
  expect_log Started "Loaded Settings" Stopped
done

note "SIGTERM during a wait"
make_app <<INI
TITLE=Never Shown
PROGRAM=$(watched_command "Never Shown" "$WORK/never.starts" --never)
INI
rm -f "$APP/Tolvane.log"
app_start
poll "$(tick_seconds 1)" starts_are "$WORK/never.starts" 1 || fail "not started: $(messages)"
sleep 0.3
kill -TERM "$APP_PID"
app_wait_exit "$APP_PID" 3 || fail "SIGTERM during the wait did not end it at once"
expect_log Started "Loaded Settings" "Restarting Never Shown" Stopped
target_alive "$(starts_pids "$WORK/never.starts")" || fail "the started program ended with Tolvane"
