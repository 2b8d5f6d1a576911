#!/usr/bin/env bash
# A window manager killed with SIGKILL leaves its check window named on the
# root (_NET_SUPPORTING_WM_CHECK), that window gone, and its client list
# stale. FLTK asks that window whether a manager is there as Tolvane shows
# its window. Started on such a desktop, Tolvane shows its window, starts
# the missing program, finds its window and keeps running.
#   wm_killed_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh"
[ "$PLATFORM" = linux ] || { echo "SKIP: X11 only"; exit 77; }
fault_setup openbox

check=$(xprop -root _NET_SUPPORTING_WM_CHECK | awk '{print $NF}')
[ -n "$check" ] && xprop -id "$check" >/dev/null 2>&1 || fail "openbox shows no check window: [$check]"
kill -KILL "$WM_PID"
wait "$WM_PID" 2>/dev/null
WM_PID=""
poll 10 eval '! xprop -id "$check" >/dev/null 2>&1' || fail "the check window $check outlived its manager"
expect "the root's check window" "$(xprop -root _NET_SUPPORTING_WM_CHECK | awk '{print $NF}')" "$check"

make_app <<INI
TITLE=Killed Manager Target
PROGRAM=$(watched_command "Killed Manager Target" "$WORK/target.starts")
INI
app_start
app_wait_form 30 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"
poll "$(tick_seconds 1)" log_has "Restarted Killed Manager Target" ||
  fail "the first cycle did not end: $(messages) / $(cat "$WORK/tolvane.err")"
# Some ticks more: found every time, the window answering all along.
pings=$(forms_ping 3) || fail "the window stopped answering: $pings"
alive "$APP_PID" || fail "Tolvane ended (stderr: $(cat "$WORK/tolvane.err"))"
expect "starts of the target" "$(starts "$WORK/target.starts")" 1
expect_log "Started" "Loaded Settings" "Restarting Killed Manager Target" "Restarted Killed Manager Target"
