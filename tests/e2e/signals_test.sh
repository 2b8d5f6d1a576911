#!/usr/bin/env bash
# On Linux SIGTERM, SIGINT and SIGHUP are close requests: "Stopped" is
# logged and the program ends with status 0, when idle, in the middle of
# a wait, where the started program keeps running, and during the load.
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

# The signal comes while the settings are read (128 MiB of comments, which
# take a good part of a second): it waits in the pipe and closes the
# window that the load has filled. That it came during the load shows in
# what the program had read by then.
note "SIGTERM during the load"
size=$((128 << 20))
{ printf 'TITLE=Loaded\r\n'; yes '; a comment of the length that people write, some sixty bytes' | head -c "$size"; } >"$APP/tolvane.ini"
rm -f "$APP/Tolvane.log"
app_start
deadline=$((SECONDS + 20))
until [[ $(<"$APP/Tolvane.log") == *Started* ]] 2>/dev/null; do  # no sleep: the load is short
  [ "$SECONDS" -lt "$deadline" ] || fail "no Started in 20 s: $(cat "$WORK/tolvane.err")"
done
kill -TERM "$APP_PID"
read_by_then=$(awk '$1 == "rchar:" {print $2}' "/proc/$APP_PID/io")
[ "$read_by_then" -lt "$size" ] || fail "the signal came after the load ($read_by_then bytes read)"
app_wait_exit "$APP_PID" 30 || fail "SIGTERM during the load did not end it"
expect "exit status after SIGTERM during the load" "$EXIT_STATUS" 0
expect_log Started "Loaded Settings" Stopped
rm -f "$APP/tolvane.ini"
