#!/usr/bin/env bash
# On weston, which offers no toplevel list, Tolvane says so once at its
# start, on stderr, naming Wayland and weston, and in a notice window that
# holds nothing up: with the notice still open, the first tick restarts a
# missing X11 program and its wait ends on its window; the next tick finds
# it. Tolvane keeps running, and says it no more; OK closes the notice
# alone. Without any X server it ends at once with one line that names
# XWayland. Its own window and the watched program are on an Xvfb of the
# test's own (weston's XWayland is a module that this rig does not load).
#   weston_notice_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh" "$@"
source "$FAULTS/wayland.sh"
wayland_setup xvfb
start_weston

make_app <<END
TITLE=X11 Target
PROGRAM=$(watched_command "X11 Target" "$WORK/target.starts")
END
app_start_loaded
notice() { xdotool search --name '^Tolvane: Wayland$' 2>/dev/null | head -n 1; }
poll 10 eval '[ -n "$(notice)" ]' || fail "no notice window (stderr: $(cat "$WORK/tolvane.err"))"
said=$(grep -a -m1 Wayland "$WORK/tolvane.err")
grep -q weston <<<"$said" || fail "the notice does not name weston: $(cat "$WORK/tolvane.err")"
[ "$(grep -ac weston "$WORK/tolvane.err")" -eq 1 ] || fail "not said once: $(cat "$WORK/tolvane.err")"

# The first tick 10 s after the start, then the target's start.
poll 40 eval '[ "$(count_message "Restarted X11 Target")" -eq 1 ]' ||
  fail "the X11 program was not restarted with the notice open: $(messages | tr '\n' '|')"
[ -n "$(notice)" ] || fail "the notice went away by itself"
sleep 11
alive "$APP_PID" || fail "Tolvane ended (stderr: $(cat "$WORK/tolvane.err"))"
[ "$(count_message "Restarting X11 Target")" -eq 1 ] || fail "the X11 window was not found again: $(messages | tr '\n' '|')"
[ "$(starts "$WORK/target.starts")" -eq 1 ] || fail "$(starts "$WORK/target.starts") starts"
[ "$(grep -ac weston "$WORK/tolvane.err")" -eq 1 ] || fail "said again: $(cat "$WORK/tolvane.err")"
note "the notice: $said"

# OK (the button in its bottom right corner) closes the notice, and only
# the notice.
window=$(notice)
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH - 50)) $((HEIGHT - 25)) click 1
poll 10 eval '[ -z "$(notice)" ]' || fail "OK did not close the notice"
sleep 1
alive "$APP_PID" || fail "Tolvane ended with its notice (stderr: $(cat "$WORK/tolvane.err"))"
[ "$(form_windows | wc -l)" -eq 1 ] || fail "Tolvane's window went with the notice"

# No X server at all beside weston: Tolvane's own window cannot open. It
# ends at once, and its one line says that XWayland is missing.
APP=$WORK/no-x
make_app </dev/null
(cd "$APP" && exec env -u DISPLAY ./tolvane </dev/null >"$WORK/no-x.out" 2>"$WORK/no-x.err") &
no_x=$!
APP_PIDS+=("$no_x")
app_wait_exit "$no_x" 15 || fail "still running without an X server"
[ "$EXIT_STATUS" -ne 0 ] || fail "exit status 0 without an X server"
[ "$(grep -ac . "$WORK/no-x.err")" -eq 1 ] || fail "not one line on stderr: $(cat "$WORK/no-x.err")"
grep -q XWayland "$WORK/no-x.err" || fail "the error does not name XWayland: $(cat "$WORK/no-x.err")"
note "without an X server: $(cat "$WORK/no-x.err")"
