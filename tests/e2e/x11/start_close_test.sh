#!/usr/bin/env bash
# Start and close: the window comes up as laid out, Escape does not close
# it, a close request ends the program, and the log holds exactly
# "Started", "Loaded Settings", "Stopped".
#   start_close_test.sh BUILD_DIR WM
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "${TEST_NAME:-start_close}" "$2"
size=${EXPECT_SIZE:-375x124}  # 96 dpi

make_app_dir <<'INI'
; watched programs
TITLE=Line Monitor - Station 1
PROGRAM=/opt/plant/linemon --station=1

title=Queue Console
Program=queue
PROGRAM=queue --restart
TITLE=Queue Console
INI

started=$(date +%s%N)
start_tolvane
wait_until 20 main_window_shown ||
  fail "no window shown (stderr: $(cat "$WORK/stderr.txt"))"
shown=$(date +%s%N)
note "start to shown window: $(( (shown - started) / 1000000 )) ms"
window=$(main_window)

# Caption, client size, class and icon.
info=$(xwininfo -id "$window")
grep -q "\"Tolvane\"" <<<"$info" || fail "caption: $info"
grep -q "Width: ${size%x*}$" <<<"$info" || fail "width: $info"
grep -q "Height: ${size#*x}$" <<<"$info" || fail "height: $info"
xprop -id "$window" _NET_WM_NAME | grep -qF '= "Tolvane"' || fail "_NET_WM_NAME: $(xprop -id "$window" _NET_WM_NAME)"
xprop -id "$window" WM_CLASS | grep -qF '"tolvane", "Tolvane"' || fail "WM_CLASS: $(xprop -id "$window" WM_CLASS)"
xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "no 32x32 icon"

# Escape is no close.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" Escape
xdotool key Escape
sleep 0.5
running "$TOLVANE_PID" || fail "Escape closed the window"

if [ "$WM" = openbox ]; then
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
else
  "$BUILD/x11_probe" close "$window"
fi
wait_exit "$TOLVANE_PID" 10 || fail "still running 10 s after the close request"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"

expected=$'Started\nLoaded Settings\nStopped'
[ "$(log_messages)" = "$expected" ] || fail "log: $(cat -A "$APP/Tolvane.log")"
# Every line: "hh:mm.ss -> message" CR LF.
[ "$(grep -c $'^[0-2][0-9]:[0-5][0-9]\\.[0-5][0-9] -> .*\r$' "$APP/Tolvane.log")" -eq 3 ] ||
  fail "line format: $(cat -A "$APP/Tolvane.log")"
[ ! -s "$WORK/stderr.txt" ] || note "stderr: $(cat "$WORK/stderr.txt")"
note "passed"
