#!/bin/bash
# Start with the worked example settings, read the window, close it; then
# once more in the same folder at 144 dpi: the layout follows the display's
# resolution, and the second run appends to the same log. Also the icon and
# version resources of the executable.
# The watched windows are there, so no tick starts anything even when the
# machine is slow to close the window.
source "$(dirname "$0")/lib.sh"
use_folder run

start_target --title "Line Monitor - Station 1" --starts "$(winpath "$T/present.starts")"
start_target --title "Queue Console" --starts "$(winpath "$T/present.starts")"
wait_probe 60 window "Line Monitor - Station 1"
wait_probe 60 window "Queue Console"

write_ini "; watched programs" \
    "TITLE=Line Monitor - Station 1" \
    'PROGRAM=C:\Plant\linemon.exe /station=1' \
    "" \
    "title=Queue Console" \
    'Program=C:\Tools\queue.exe' \
    'PROGRAM=C:\Tools\queue.exe /restart' \
    "TITLE=Queue Console"

set_dpi() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >>"$T/reg.out" 2>&1
}
test_cleanup() { [[ -z ${dpi_changed:-} ]] || set_dpi 96; }
dpi=$(value dpi "$(cat "$E2E/env.txt")")
px() { echo $(((($1) * dpi + 720) / 1440)); }

run_once() {
    local started form style
    started=$(date +%s%N)
    start_tolvane
    wait_probe 60 visible
    note "start $1: window shown $((($(date +%s%N) - started) / 1000000)) ms after wine was started"
    form=$(probe form) || fail "no Form1: $form"
    [[ $1 == 2 ]] || note "$form"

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
    expect "Label1 font height" "$(value label_font_height "$form")" "-$(((975 * dpi + 3600) / 7200))"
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
    expect_tolvane_ends 30
}

resources=$(probe resources "$(winpath "$T/tolvane.exe")")
note "$resources"
expect "images of icon 1" "$(value icon1 "$resources")" "32x32x1,32x32x4,16x16x4"
expect "file version" "$(value FileVersion "$resources")" "$TOLVANE_VERSION"
expect "file version number" "$(value file_version_number "$resources")" "$TOLVANE_VERSION.0"
expect "product version" "$(value ProductVersion "$resources")" "$TOLVANE_VERSION"
expect "product name" "$(value ProductName "$resources")" "Tolvane"
expect "original file name" "$(value OriginalFilename "$resources")" "tolvane.exe"
expect "file description" "$(value FileDescription "$resources")" "Tolvane window watchdog"

run_once 1
expect_log "Started" "Loaded Settings" "Stopped"
dpi_changed=1
set_dpi 144 || fail "could not set the resolution"
dpi=$(value dpi "$(probe env)")
expect "dpi of the display" "$dpi" 144
run_once 2
expect_log "Started" "Loaded Settings" "Stopped" "Started" "Loaded Settings" "Stopped"
