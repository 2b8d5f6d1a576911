#!/bin/bash
# A settings file saved in the system code page (1252 here) is read in it:
# "Café" from the file is the row's text (read back in the code page, the
# same bytes) and finds the window whose caption is those bytes.
source "$(dirname "$0")/lib.sh"
use_folder run
[[ $(value acp "$(cat "$E2E/env.txt")") == 1252 ]] || fail "the prefix's code page is not 1252"
cafe=$'Caf\xe9'

printf '%s' "$cafe" >"$T/caption.txt"
start_target --title-file "$(winpath "$T/caption.txt")" --starts "$(winpath "$T/present.starts")"
wait_probe 60 window "@$(winpath "$T/caption.txt")"
# The second entry marks the end of a cycle: it cannot start, and says so.
write_ini "TITLE=$cafe" \
    "PROGRAM=$(target_command --title x --starts "$(winpath "$T/cafe.starts")")" \
    "TITLE=Marker" \
    'PROGRAM=C:\No\Such\marker.exe'
start_tolvane
wait_probe 60 visible
form=$(probe form)
expect "row 0" "$(value row0 "$form")" "$cafe"
expect "row 1" "$(value row1 "$form")" "Marker"

wait_for 60 "a cycle" log_has "Restarting Marker"
log_has "Restarting $cafe" && fail "the window \"Café\" was not found"
[[ ! -e $T/cafe.starts ]] || fail "the program of \"Café\" was started"

probe close >/dev/null || fail "could not close Form1"
expect_tolvane_ends 30
