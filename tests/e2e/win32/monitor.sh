#!/bin/bash
# The monitor cycle on a real desktop. Entries, in slot order:
#   1. a window that exists with its caption in other case: never started;
#   2. a program that cannot start: "Restart failed", and the cycle goes on;
#   3. a target that shows its window 3 s after it starts: restarted on the
#      first tick, about 10 s after the start, and again on the next tick
#      after it has been closed by hand;
#   4. a target whose window takes the watched caption only 1 s after it
#      opens: found although a rename raises no event under Wine.
source "$(dirname "$0")/lib.sh"
use_folder run

start_target --title "CASE Probe Window" --starts "$(winpath "$T/present.starts")"
wait_probe 60 window "CASE Probe Window"

missing='C:\No\Such\Folder\nothing.exe /flag'
write_ini "TITLE=case probe window" \
    "PROGRAM=$(target_command --title '"case probe window"' --starts "$(winpath "$T/case.starts")")" \
    "TITLE=Missing Program" \
    "PROGRAM=$missing" \
    "TITLE=Delayed Target" \
    "PROGRAM=$(target_command --title '"Delayed Target"' --delay 3000 --starts "$(winpath "$T/delayed.starts")")" \
    "TITLE=Renamed Target" \
    "PROGRAM=$(target_command --title '"Renamed Target"' --rename-after 1000 --starts "$(winpath "$T/renamed.starts")")"
start_tolvane
wait_probe 60 visible

# First tick: the row shows the restart while the target delays its window.
wait_probe 60 row 2 "Restarting Delayed Target"
wait_probe 60 row 2 "Delayed Target"
wait_for 30 "the renamed window" log_has "Restarted Renamed Target"
expect "starts of the delayed target" "$(start_count "$T/delayed.starts")" 1
cannot_start=$(log_messages | sed -n 4p)
[[ $cannot_start == "Restart failed Missing Program : Cannot start \"$missing\": "?* ]] ||
    fail "expected a \"Restart failed\" line naming the command line, got [$cannot_start]"
expect "starts of the renamed target" "$(start_count "$T/renamed.starts")" 1
expect_lines "the first cycle" "$(log_messages | head -n 8)" "Started" "Loaded Settings" \
    "Restarting Missing Program" "$cannot_start" \
    "Restarting Delayed Target" "Restarted Delayed Target" \
    "Restarting Renamed Target" "Restarted Renamed Target"
first_tick=$(seconds_between "$(log_second Started)" "$(log_second "Restarting Missing Program")")
note "first tick $first_tick s after the start"
((first_tick >= 9 && first_tick <= 40)) || fail "the first tick came $first_tick s after the start"
waited=$(seconds_between "$(log_second "Restarting Delayed Target")" "$(log_second "Restarted Delayed Target")")
((waited >= 2)) || fail "\"Restarted\" came $waited s after \"Restarting\", before the window can exist"

# Closed by hand: started again on the next tick.
probe close-window "Delayed Target" >/dev/null || fail "could not close the delayed target"
wait_for 60 "the second start of the delayed target" starts_are "$T/delayed.starts" 2
wait_for 30 "the second \"Restarted\" line" log_count_is "Restarted Delayed Target" 2
wait_probe 30 row 2 "Delayed Target"
# Every later cycle tries the missing program again; one of them restarts
# the closed target.
later=$(log_messages | tail -n +9)
expect_lines "later cycles, the missing program's lines left out" \
    "$(grep -vxF -e "Restarting Missing Program" -e "$cannot_start" <<<"$later")" \
    "Restarting Delayed Target" "Restarted Delayed Target"
expect "lines of the missing program in later cycles" \
    "$(grep -cxF -e "$cannot_start" <<<"$later")" "$(grep -cxF -e "Restarting Missing Program" <<<"$later")"
[[ ! -e $T/case.starts ]] || fail "the window present in other case was started again"

probe close >/dev/null || fail "could not close Form1"
expect_tolvane_ends 30
expect "last line" "$(log_messages | tail -n 1)" "Stopped"
