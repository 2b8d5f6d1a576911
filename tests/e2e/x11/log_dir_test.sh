#!/usr/bin/env bash
# Tolvane.log cannot be written (a folder of that name): the "Error_Log"
# box shows, titled "Tolvane", the main window never does, and the program
# ends when the box is dismissed.
#   log_dir_test.sh BUILD_DIR WM
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" log_dir "$2"

make_app_dir <<'INI'
TITLE=Anything
PROGRAM=true
INI
mkdir "$APP/Tolvane.log"
start_tolvane

wait_until 20 has_shown_window_titled Tolvane ||
  fail "no box (stderr: $(cat "$WORK/stderr.txt"))"
box=$(shown_window_titled Tolvane)
expected="Tolvane: Error_Log : Cannot open $APP/Tolvane.log for appending: Is a directory"
wait_until 5 grep -qxF -- "$expected" "$WORK/stderr.txt" || fail "stderr: $(cat -A "$WORK/stderr.txt")"
[ "$(tolvane_window_count)" -eq 1 ] || fail "a window besides the box: $(tolvane_window_count)"
sleep 0.5
running "$TOLVANE_PID" || fail "ended with the box still open"

dismiss_box "$box"
wait_exit "$TOLVANE_PID" 10 || fail "still running 10 s after the box was dismissed"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
[ -z "$(ls -A "$APP/Tolvane.log")" ] || fail "something was written into the folder"
note "passed"
