#!/bin/bash
# Start with the worked example settings, read the window, close it; then
# once more in the same folder, which appends to the same log.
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

run_once 1
expect_log "Started" "Loaded Settings" "Stopped"
run_once 2
expect_log "Started" "Loaded Settings" "Stopped" "Started" "Loaded Settings" "Stopped"
