#!/usr/bin/env bash
# The "ERROR!" box of an unrecognised line stays open past two ticks of
# Timer1: the entry loaded before that line is missing, yet nothing is
# started and nothing logged but "Started", until the box is dismissed and
# the program ends.
#   box_blocks_ticks_test.sh BUILD_DIR WM
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" box_blocks_ticks "$2"

make_app_dir <<INI
TITLE=Missing Target
PROGRAM=$BUILD/x11_target --title 'Missing Target' --log $WORK/starts
this line is not a setting
INI
start_tolvane
wait_until 20 has_shown_window_titled 'ERROR!' ||
  fail "no ERROR! box: $(cat "$WORK/stderr.txt")"
box=$(shown_window_titled 'ERROR!')
sleep 25
running "$TOLVANE_PID" || fail "ended under the box"
[ ! -e "$WORK/starts" ] || fail "a tick under the box started the target"
[ "$(log_messages)" = Started ] || fail "log: $(log_messages)"

dismiss_box "$box"
wait_exit "$TOLVANE_PID" 10 || fail "still running after the box was dismissed"
[ ! -e "$WORK/starts" ] || fail "the target was started on the way out"
[ "$(log_messages)" = Started ] || fail "log: $(log_messages)"
note "passed"
