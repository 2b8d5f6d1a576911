#!/usr/bin/env bash
# Start and close with the worked example's settings: the window comes up
# captioned "Tolvane" as laid out, with its icon; a close request ends the
# program with status 0, and the log holds exactly "Started", "Loaded
# Settings", "Stopped", each line "hh:mm.ss -> message" CR LF. The watched
# windows are there, so no tick starts anything.
#   Linux: the client size (375x124 at 96 dpi; an Xft.dpi of XFT_DPI rules
#     over the screen's), name, class and icon; Escape is no close; Alt+F4 under a
#     window manager, WM_DELETE_WINDOW without one.
#   Windows: the icon and version resources of the exe; Label1, List1 and
#     their fonts, focus and places; then once more in the same folder at
#     144 dpi: the layout follows the display's resolution, and the second
#     run appends to the same log.
#   start_close_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

show_target "Line Monitor - Station 1" "$WORK/present.starts"
show_target "Queue Console" "$WORK/present.starts"
window_wait 60 "Line Monitor - Station 1" || fail "the window Line Monitor - Station 1 did not open"
window_wait 60 "Queue Console" || fail "the window Queue Console did not open"

make_app <<'INI'
; watched programs
TITLE=Line Monitor - Station 1
PROGRAM=/opt/plant/linemon --station=1

title=Queue Console
Program=queue
PROGRAM=queue --restart
TITLE=Queue Console
INI

# run_once: starts Tolvane, checks its window, closes it.
if [ "$PLATFORM" = linux ]; then
  run_once() {
    local dpi=${XFT_DPI:-96} size started window info
    size=$(( (5625 * dpi + 720) / 1440 ))x$(( (1860 * dpi + 720) / 1440 ))  # 375x124 at 96 dpi
    started=$(now_ms)
    app_start
    app_wait_form 60 || fail "no window shown (stderr: $(cat "$WORK/tolvane.err"))"
    note "start to shown window: $(( $(now_ms) - started )) ms"
    window=$(form_windows | head -n 1)
    [ -n "$window" ] || fail "the shown window is gone"  # xwininfo without an id waits for a click
    info=$(xwininfo -id "$window")
    grep -q '"Tolvane"' <<<"$info" || fail "caption: $info"
    grep -q "Width: ${size%x*}$" <<<"$info" || fail "width, expected ${size%x*}: $info"
    grep -q "Height: ${size#*x}$" <<<"$info" || fail "height, expected ${size#*x}: $info"
    xprop -id "$window" _NET_WM_NAME | grep -qF '= "Tolvane"' || fail "_NET_WM_NAME: $(xprop -id "$window" _NET_WM_NAME)"
    xprop -id "$window" WM_CLASS | grep -qF '"tolvane", "Tolvane"' || fail "WM_CLASS: $(xprop -id "$window" WM_CLASS)"
    xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "no 32x32 icon"

    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --window "$window" Escape
    xdotool key Escape
    sleep 0.5
    alive "$APP_PID" || fail "Escape closed the window"

    if [ "$WM" = none ]; then
      "$BUILD/x11_probe" close "$window"
    else
      xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
    fi
    app_wait_exit "$APP_PID" 10 || fail "still running 10 s after the close request"
    [ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
    [ ! -s "$WORK/tolvane.err" ] || note "stderr: $(cat "$WORK/tolvane.err")"
  }
else
  dpi=$(value dpi "$(cat "$STATE/env.txt")")
  px() { echo $(( (($1) * dpi + 720) / 1440 )); }
  run_once() {
    local started form style
    started=$(now_ms)
    app_start
    app_wait_form 60 || fail "no window shown: $(cat "$WORK/tolvane.err")"
    note "window shown $(( $(now_ms) - started )) ms after wine was started"
    form=$(probe form) || fail "no Form1: $form"
    expect forms "$(value forms "$form")" 1
    expect caption "$(value caption "$form")" "Tolvane"
    expect "client size" "$(value client "$form")" "$(px 5625)x$(px 1860)"
    style=$(value style "$form")
    # WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX
    expect "window style" $((style & 0x00CF0000)) $((0x00CF0000))
    # The system's icon sizes, 32 and 16 px at 96 dpi, grow with the resolution.
    expect "window icons (big, small)" "$(value icon_big "$form") $(value icon_small "$form")" \
      "$(px 480)x$(px 480) $(px 240)x$(px 240)"
    expect maximized "$(value maximized "$form")" 0
    expect minimized "$(value minimized "$form")" 0
    expect "Label1 text" "$(value label "$form")" "Monitoring..."
    expect "Label1 place" "$(value label_rect "$form")" "$(px 60),$(px 60),$(px 1395),$(px 255)"
    expect "Label1 font" "$(value label_font "$form")" "MS Sans Serif"
    expect "Label1 font height" "$(value label_font_height "$form")" "-$(( (975 * dpi + 3600) / 7200 ))"
    expect "Label1 font weight" "$(value label_font_weight "$form")" 700
    expect "Label1 font charset" "$(value label_font_charset "$form")" 0
    expect "Label1 italic/underline/strikeout" \
      "$(value label_font_italic "$form")$(value label_font_underline "$form")$(value label_font_strikeout "$form")" 000
    expect "List1 place" "$(value list_rect "$form")" "$(px 60),$(px 360),$(px 5475),$(px 1425)"
    expect "List1 has the focus" "$(value list_focus "$form")" 1
    expect "List1 rows" "$(value rows "$form")" 3
    expect "row 0" "$(value row0 "$form")" "Line Monitor - Station 1"
    expect "row 1" "$(value row1 "$form")" "Queue Console"
    expect "row 2" "$(value row2 "$form")" "Queue Console"

    probe close >/dev/null || fail "could not close Form1"
    app_wait_exit "$APP_PID" 30 || fail "still running 30 s after the close"
    expect "exit status" "$EXIT_STATUS" 0
  }

  resources=$(probe resources "$(winpath "$APP/$EXE")")
  note "$resources"
  expect "images of icon 1" "$(value icon1 "$resources")" "32x32x1,32x32x4,16x16x4"
  expect "file version" "$(value FileVersion "$resources")" "$TOLVANE_VERSION"
  expect "file version number" "$(value file_version_number "$resources")" "$TOLVANE_VERSION.0"
  expect "product version" "$(value ProductVersion "$resources")" "$TOLVANE_VERSION"
  expect "product name" "$(value ProductName "$resources")" "Tolvane"
  expect "original file name" "$(value OriginalFilename "$resources")" "tolvane.exe"
  expect "file description" "$(value FileDescription "$resources")" "Tolvane window watchdog"
fi

run_once
expect_log "Started" "Loaded Settings" "Stopped"
[ "$(starts "$WORK/present.starts")" -eq 2 ] || fail "a tick started a program: $(cat "$WORK/present.starts")"

if [ "$PLATFORM" = windows ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >>"$WORK/reg.out" 2>&1 ||
    fail "could not set the resolution"
  dpi=$(value dpi "$(probe env)")
  expect "dpi of the display" "$dpi" 144
  run_once
  expect_log "Started" "Loaded Settings" "Stopped" "Started" "Loaded Settings" "Stopped"
fi
