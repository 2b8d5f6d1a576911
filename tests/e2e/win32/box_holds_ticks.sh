#!/bin/bash
# While the "ERROR!" box of the loader is open, ticks of Timer1 fall due
# (at 10 s and 20 s) but start nothing, though the first entry is loaded
# and its window is missing.
source "$(dirname "$0")/lib.sh"
use_folder run

write_ini "TITLE=Held Tick Target" \
    "PROGRAM=$(target_command --title '"Held Tick Target"' --starts "$(winpath "$T/held.starts")")" \
    "no such line"
start_tolvane
wait_probe 60 box --title "ERROR!"
sleep 25  # the hold itself: two ticks fall due meanwhile
[[ ! -e $T/held.starts ]] || fail "a target was started under the box: $(cat "$T/held.starts")"
expect_log "Started"
wait_probe 1 box --title "ERROR!"
expect "Form1 visible" "$(value visible "$(probe form)")" 0

probe ok --title "ERROR!" >/dev/null || fail "could not press OK"
expect_tolvane_ends 30
expect_log "Started"
[[ ! -e $T/held.starts ]] || fail "a target was started: $(cat "$T/held.starts")"
