#!/bin/bash
# Tolvane.log cannot be opened (it is a directory): the first Log shows its
# box, the window never appears, and OK ends the program.
source "$(dirname "$0")/lib.sh"
use_folder run

mkdir "$T/Tolvane.log"
write_ini "TITLE=Anything"
start_tolvane
wait_probe 60 box
boxes=$(probe boxes)
note "$boxes"
expect boxes "$(value boxes "$boxes")" 1
expect "box title" "$(value box0_title "$boxes")" "Tolvane"
prefix=$(escaped "Error_Log : Cannot open $(winpath "$T")\\Tolvane.log for appending: ")
text=$(value box0_text "$boxes")
[[ $text == "$prefix"?* ]] || fail "box text: expected [$prefix<the system's reason>], got [$text]"
expect "error icon" "$(value box0_icon "$boxes")" 0
expect "Form1 visible" "$(value visible "$(probe form)")" 0

probe ok >/dev/null || fail "could not press OK"
expect_tolvane_ends 30
[[ -d $T/Tolvane.log && -z $(ls -A "$T/Tolvane.log") ]] || fail "Tolvane.log changed"
