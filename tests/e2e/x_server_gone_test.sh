#!/usr/bin/env bash
# The X server goes away while Tolvane runs (its Xvfb is killed): Tolvane
# ends within a few seconds, says so on stderr, logs "Stopped" and exits
# with a non-zero status, instead of hanging or spinning. Three moments:
#   idle     between ticks, in the event loop;
#   waiting  in a cycle, waiting for a started program's window;
#   box      under a message box (an unrecognised settings line), which
#            ends the program without "Stopped" anyway.
# And its window is killed (xkill), the X server staying: the same end,
# with stderr saying so.
#   x_server_gone_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh"
[ "$PLATFORM" = linux ] || { echo "SKIP: X11 only"; exit 77; }
fault_setup

# run_case NAME: settings already in $APP; Xvfb already up.
run_case() {
  local name=$1
  note "the X server ends: $name"
  rm -f "$APP/Tolvane.log"
  app_start "$name"
  case $name in
    idle | killed)
      app_wait_form 30 || fail "no window (stderr: $(cat "$WORK/$name.err"))"
      sleep 1 ;;
    waiting)
      app_wait_form 30 || fail "no window (stderr: $(cat "$WORK/$name.err"))"
      poll "$(tick_seconds 1)" eval '[ "$(starts "$WORK/never.starts")" -ge 1 ]' || fail "the first tick did not start the program"
      sleep 0.5 ;;
    box)
      poll 30 box_window >/dev/null || fail "no box (stderr: $(cat "$WORK/$name.err"))" ;;
  esac
  local display=$DISPLAY gone
  if [ "$name" = killed ]; then
    xkill -id "$(form_windows | head -n 1)" >/dev/null || fail "xkill failed"
  else
    stop_xvfb
  fi
  gone=$(now_ms)
  app_wait_exit "$APP_PID" 10 || fail "$name: still running 10 s after the X server ended (cpu $(cpu_seconds "$APP_PID") s)"
  note "$name: ended $(( $(now_ms) - gone )) ms after the X server, status $EXIT_STATUS"
  [ "$EXIT_STATUS" -ne 0 ] || fail "$name: exit status 0"
  local said="lost the connection to the X server"
  [ "$name" = killed ] && said="its window was killed on the X server"
  grep -qxF "Tolvane: $said $display" "$WORK/$name.err" || fail "$name: stderr: $(cat -A "$WORK/$name.err")"
  if [ "$name" = box ]; then
    [ "$(count_message Stopped)" -eq 0 ] || fail "$name: Stopped after the box: $(messages)"
  else
    [ "$(messages | tail -n 1)" = Stopped ] || fail "$name: the log does not end with Stopped: $(messages)"
  fi
  [ -n "$XVFB_PID" ] || start_xvfb  # for the next case
}

make_app <<'INI'
; nothing to watch
INI
run_case idle

make_app <<INI
TITLE=Fault Never Shows
PROGRAM=$(recorded_shell "$WORK/never.starts")
INI
run_case waiting

make_app <<'INI'
; nothing to watch
INI
run_case killed

make_app <<'INI'
this line means nothing
INI
run_case box
