#!/usr/bin/env bash
# Real X clients on a desktop under openbox, as users run them, with
# Tolvane itself in the C locale:
#   - xclock titled "Ωμέγα" (Greek) and "Preis 5 €" (the euro sign), which
#     Xt, under a UTF-8 locale, sets as WM_NAME of type COMPOUND_TEXT with
#     ISO 8859 character sets (checked with xprop);
#   - a withdrawn window (a program hidden in a tray), which the manager
#     does not list;
#   - an override-redirect window (a desktop widget), which bypasses it;
#   - a program that is found beside Tolvane's executable, on no PATH;
#   - a settings file with LF line ends alone.
# The Greek clock, the withdrawn and the override-redirect window are
# there from the start and are left alone through two checks; the euro
# clock and the program beside the executable are missing and are
# restarted once each, then left alone too.
#   real_clients_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh"
[ "$PLATFORM" = linux ] || { echo "SKIP: X11 only"; exit 77; }
command -v xclock >/dev/null || { echo "SKIP: xclock (x11-apps) is missing"; exit 77; }
fault_setup openbox

greek=$'\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1'  # Ωμέγα in UTF-8
euro=$'Preis 5 \xe2\x82\xac'

# The test's own look at the desktop reads captions under a UTF-8 locale.
window_titled() { LC_ALL=C.UTF-8 xdotool search --name "^$1\$" 2>/dev/null | head -1; }

# clock TITLE STARTS: a command line that records its pid, then becomes an
# xclock under a UTF-8 locale (Xt writes COMPOUND_TEXT there).
clock() { recorded_shell "$2" "exec env LC_ALL=C.UTF-8 xclock -title \"$1\""; }

# window_id TITLE: the window titled TITLE, once it is there, in WINDOW_ID.
# Polled: a search finds nothing when a window vanishes during its walk,
# and an xprop or xwininfo without an id would wait for a click.
window_id() {
  local title=$1
  poll 20 eval 'WINDOW_ID=$(window_titled "$title"); [ -n "$WINDOW_ID" ]'
}
# wm_name_type TITLE: the type of the WM_NAME of the window titled TITLE.
wm_name_type() {
  window_id "$1" && xprop -id "$WINDOW_ID" WM_NAME | sed -n 's/^WM_NAME(\([A-Z_0-9]*\)).*/\1/p'
}

note "the windows that are there from the start"
eval "$(clock "$greek" "$WORK/greek.starts")" &
HELPER_PIDS+=($!)
# Withdrawn 5 s after its start: time for a busy window manager to take it first.
"$BUILD/x11_target" --title "Hidden In Tray" --withdraw-after 5000 --log "$WORK/tray.starts" &
HELPER_PIDS+=($!)
"$BUILD/x11_target" --title "Desktop Widget" --override-redirect --log "$WORK/widget.starts" &
HELPER_PIDS+=($!)
window_id "$greek" || fail "no xclock titled $greek"
type=$(wm_name_type "$greek")
[ "$type" = COMPOUND_TEXT ] || fail "xclock's WM_NAME is of type [$type]"
window_id "Desktop Widget" || fail "no override-redirect window"
xwininfo -id "$WINDOW_ID" | grep -q "Override Redirect State: yes" || fail "the widget is not override-redirect"
# Withdrawn: no longer in the manager's list, which it was in while shown.
window_id "Hidden In Tray" || fail "no tray window"
tray=$(printf '0x%x' "$WINDOW_ID")
listed() { xprop -root _NET_CLIENT_LIST | grep -qiE "$tray(,|$)"; }
poll 20 listed || fail "the tray window was never managed (in the 5 s before it withdrew)"
poll 20 eval '! listed' || fail "the tray window was not withdrawn"

note "Tolvane, in the C locale, with a program beside it"
mkdir -p "$APP"
cp "$BUILD/x11_target" "$APP/beside_target"
command -v beside_target >/dev/null && fail "beside_target is on PATH"
# Saved as Linux editors save it, with LF line ends alone.
cat >"$WORK/settings.ini" <<INI
TITLE=$greek
PROGRAM=$(clock "$greek" "$WORK/greek.starts")
TITLE=Hidden In Tray
PROGRAM=$(watched_command "Hidden In Tray" "$WORK/tray.starts")
TITLE=Desktop Widget
PROGRAM=$(watched_command "Desktop Widget" "$WORK/widget.starts")
TITLE=$euro
PROGRAM=$(clock "$euro" "$WORK/euro.starts")
TITLE=Beside Program
PROGRAM=beside_target --title "Beside Program" --log $(quoted_path "$WORK/beside.starts")
INI
make_app "$WORK/settings.ini"
app_start
app_wait_form 30 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"

# The first check, one Timer1 period after the start, restarts the two missing ones.
poll 40 eval '[ "$(count_message "Restarted Beside Program")" -ge 1 ]' ||
  fail "the program beside the executable was not restarted: $(messages)"
[ "$(wm_name_type "$euro")" = COMPOUND_TEXT ] || fail "the euro clock's WM_NAME: $(wm_name_type "$euro")"
# And the next checks find every window.
sleep $(( (2 * TIMER1_MS + 999) / 1000 ))
note "log: $(messages | tr '\n' '|')"
expected="Started
Loaded Settings
Restarting $euro
Restarted $euro
Restarting Beside Program
Restarted Beside Program"
[ "$(messages)" = "$expected" ] || fail "log: $(messages)"
for name in greek tray widget euro beside; do
  [ "$(starts "$WORK/$name.starts")" -eq 1 ] || fail "$name started $(starts "$WORK/$name.starts") times"
done

forms_close || fail "no window to close"
app_wait_exit "$APP_PID" 10 || fail "still running after the close"
[ "$(messages | tail -n 1)" = Stopped ] || fail "the log does not end with Stopped: $(messages)"
