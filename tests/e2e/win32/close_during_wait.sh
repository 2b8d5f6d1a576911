#!/bin/bash
# Closing Tolvane while a cycle waits for a window that never comes: the
# program ends at once with "Stopped" last, and the started target lives on.
source "$(dirname "$0")/lib.sh"
use_folder run

write_ini "TITLE=Never Shown" \
    "PROGRAM=$(target_command --title '"Never Shown"' --never --starts "$(winpath "$T/never.starts")")"
start_tolvane
wait_probe 60 visible
wait_probe 60 row 0 "Restarting Never Shown"
wait_for 30 "the target to start" starts_are "$T/never.starts" 1
target=$(start_pids "$T/never.starts")

probe close >/dev/null || fail "could not close Form1"
closed=$(date +%s%N)
expect_tolvane_ends 30
note "Tolvane ended $((($(date +%s%N) - closed) / 1000000)) ms after the close was posted"
expect_log "Started" "Loaded Settings" "Restarting Never Shown" "Stopped"
probe alive "$target" >/dev/null || fail "the started target ended with Tolvane"
probe kill "$target" win_target.exe >/dev/null || fail "could not end the target"
