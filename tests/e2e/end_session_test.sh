#!/usr/bin/env bash
# The session ends (logoff or shutdown, here `wineboot --end-session`):
# Tolvane's window unloads as at any close, so "Stopped" is the last line
# of its log, once, and it ends with status 0. Once while it is idle (its
# watched window there), once while a cycle waits for a window that never
# comes.
#   end_session_test.sh windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

# end_session_while CASE: CASE is idle or waiting.
end_session_while() {
  local case=$1 title="Fault Session Never"
  APP=$WORK/$case
  if [ "$case" = idle ]; then
    title="Fault Session Present"
    show_target "$title" "$WORK/present.starts"
    window_wait 60 "$title" || fail "$case: the watched window did not open"
  fi
  make_app <<INI
TITLE=$title
PROGRAM=$(watched_command "$title" "$WORK/$case.starts" --never)
INI
  app_start "$case"
  app_wait_form 60 || fail "$case: no window (stderr: $(cat "$WORK/$case.err"))"
  if [ "$case" = waiting ]; then
    # The first tick falls due one Timer1 period after the window was created.
    poll 40 eval '[ "$(count_message "Restarting $title")" -eq 1 ]' || fail "$case: no cycle: $(messages)"
    sleep 1
  fi
  timeout 60 wineboot --end-session >>"$WORK/wineboot.out" 2>&1 || fail "$case: wineboot --end-session failed"
  app_wait_exit "$APP_PID" 20 || fail "$case: still running 20 s after the end of the session: $(messages)"
  [ "$EXIT_STATUS" -eq 0 ] || fail "$case: exit status $EXIT_STATUS"
  [ "$(messages | tail -n 1)" = Stopped ] || fail "$case: the log does not end with Stopped: $(messages)"
  [ "$(count_message Stopped)" -eq 1 ] || fail "$case: \"Stopped\" $(count_message Stopped) times"
}
end_session_while idle
end_session_while waiting
