#!/bin/bash
# A settings file that cannot be used: only the box is shown, never the
# window; the log ends with "Started"; OK ends the program.
source "$(dirname "$0")/lib.sh"

# check_box FOLDER TITLE TEXT ICON: runs Tolvane in FOLDER (its tolvane.ini
# already written, or missing) and checks the one box that it shows.
check_box() {
    start_tolvane
    wait_probe 60 box
    local boxes
    boxes=$(probe boxes)
    note "$boxes"
    expect "$1: boxes" "$(value boxes "$boxes")" 1
    expect "$1: box title" "$(value box0_title "$boxes")" "$2"
    expect "$1: box text" "$(value box0_text "$boxes")" "$(escaped "$3")"
    expect "$1: error icon" "$(value box0_icon "$boxes")" "$4"
    expect "$1: Form1 visible" "$(value visible "$(probe form)")" 0
    probe ok >/dev/null || fail "$1: could not press OK"
    expect_tolvane_ends 30
    expect_log "Started"
}

# An unknown line: two spaces before the key make it no title line.
use_folder unknown
write_ini "TITLE=First" "  TITLE=x" "TITLE=Never read"
check_box "unknown line" "ERROR!" $'Unknown line in tolvane.ini : \r\n  TITLE=x' 1

use_folder missing
check_box "missing file" "Tolvane" "Error_Load_Settings : File not found: $(winpath "$T")\\tolvane.ini" 0
