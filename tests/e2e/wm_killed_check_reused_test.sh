#!/usr/bin/env bash
# A window manager killed with SIGKILL, and not replaced, leaves its check
# window named on the root; the next client that connects gets the ids it
# freed, so its window may have the id of that check window. That window
# is a client like any other: the watched window, made again as the next
# client's window under that id while Tolvane runs, is found, and nothing
# is started. A second entry, Tick Marker, whose window the test closes,
# shows in the log that cycles ran before and after.
#   wm_killed_check_reused_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh"
[ "$PLATFORM" = linux ] || { echo "SKIP: X11 only"; exit 77; }
fault_setup openbox

check=$(xprop -root _NET_SUPPORTING_WM_CHECK | awk '{print $NF}')
[ -n "$check" ] && xprop -id "$check" >/dev/null 2>&1 || fail "openbox shows no check window: [$check]"

# reused_id_windows: the ids, in decimal, of the windows of the watched caption.
reused_id_windows() { xdotool search --name '^Reused Id Target$' 2>/dev/null | sort -n; }
# marker_restarted N: the marker's window was closed and restarted the Nth time.
marker_restarted() {
  end_target "$(starts_pids "$WORK/marker.starts" | tail -n 1)"
  poll "$(tick_seconds 1)" log_count_is "Restarted Tick Marker" "$1" ||
    fail "no cycle restarted Tick Marker a ${1}th time: $(messages)"
}

"$BUILD/x11_target" --title "Reused Id Target" --log "$WORK/shown.starts" >>"$WORK/targets.out" 2>&1 &
first=$!
track "$first"
show_target "Tick Marker" "$WORK/marker.starts"
poll 10 eval '[ -n "$(reused_id_windows)" ] && has_window_titled "Tick Marker"' || fail "the windows did not show"
make_app <<INI
TITLE=Reused Id Target
PROGRAM=$(watched_command "Reused Id Target" "$WORK/target.starts")
TITLE=Tick Marker
PROGRAM=$(watched_command "Tick Marker" "$WORK/marker.starts")
INI
app_start
app_wait_form 30 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"
marker_restarted 1  # a cycle under the live manager

kill -KILL "$WM_PID"
wait "$WM_PID" 2>/dev/null
WM_PID=""
poll 10 eval '! xprop -id "$check" >/dev/null 2>&1' || fail "the check window $check outlived its manager"

# The watched window again, as the next client's window with the check
# window's id; then the first one closed.
"$BUILD/x11_target" --title "Reused Id Target" --log "$WORK/shown.starts" --window-id "$check" \
  >>"$WORK/targets.out" 2>&1 &
track $!
poll 10 eval 'reused_id_windows | grep -qx "$((check))"' ||
  fail "no watched window with the id $check: [$(reused_id_windows)] $(cat "$WORK/targets.out")"
end_target "$first"
wait "$first" 2>/dev/null
# Two restarts: the cycle of the second began after the first had ended,
# so after the first watched window was gone.
marker_restarted 2
marker_restarted 3

expect "starts of the watched program" "$(starts "$WORK/target.starts")" 0
expect_log "Started" "Loaded Settings" \
  "Restarting Tick Marker" "Restarted Tick Marker" \
  "Restarting Tick Marker" "Restarted Tick Marker" \
  "Restarting Tick Marker" "Restarted Tick Marker"
alive "$APP_PID" || fail "Tolvane ended (stderr: $(cat "$WORK/tolvane.err"))"
