#!/usr/bin/env bash
# On sway, a native Wayland window (foot) and an XWayland window (xclock)
# that run before Tolvane starts are both present: for 25 s, two ticks and
# more, nothing is restarted and nothing is logged after "Loaded Settings".
# The watched caption differs from the title in letter case only. Tolvane's
# own window is an X11 window on sway's XWayland.
#   sway_present_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh" "$@"
source "$FAULTS/wayland.sh"
wayland_setup
start_sway

start_helper foot --log-level=warning --title "Native Foot" sh -c 'exec sleep 3600'
start_helper xclock -title "X Clock"
poll 20 eval '[ "$(sway_count "Native Foot")" -eq 1 ] && [ "$(sway_count "X Clock")" -eq 1 ]' ||
  fail "sway does not show both windows: $(sway_titles | tr '\n' '|')"

make_app <<END
TITLE=native FOOT
PROGRAM=$(foot_command "Native Foot" "$WORK/foot.starts")
TITLE=X Clock
PROGRAM=xclock -title "X Clock"
END
app_start_loaded
sleep 25
alive "$APP_PID" || fail "Tolvane ended (stderr: $(cat "$WORK/tolvane.err"))"
after=$(lines_after_load)
[ -z "$after" ] || fail "logged after \"Loaded Settings\": $(echo "$after" | tr '\n' '|')"
[ "$(starts "$WORK/foot.starts")" -eq 0 ] || fail "a second foot was started"
[ "$(sway_count "Native Foot")" -eq 1 ] && [ "$(sway_count "X Clock")" -eq 1 ] ||
  fail "the windows changed: $(sway_titles | tr '\n' '|')"
if grep -qai wayland "$WORK/tolvane.err"; then fail "a notice on sway: $(cat "$WORK/tolvane.err")"; fi
note "25 s quiet with a native and an XWayland window"
