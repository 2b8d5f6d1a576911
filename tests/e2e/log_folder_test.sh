#!/usr/bin/env bash
# Tolvane.log cannot be opened at the start (a folder of that name): the
# first line's "Error_Log : " box shows, titled "Tolvane", naming the log
# and the system's reason; the main window never shows; dismissing the box
# ends the program with status 0, and nothing was written into the folder.
# (log_unwritable_test.sh: the same while the program runs.)
#   log_folder_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

make_app <<'INI'
TITLE=Anything
INI
mkdir "$APP/Tolvane.log"
app_start
box_wait 60 || fail "no box (stderr: $(cat "$WORK/tolvane.err"))"
expected="Error_Log : Cannot open $(path_for_app "$APP/Tolvane.log") for appending: "
if [ "$PLATFORM" = linux ]; then
  poll 5 grep -qxF -- "Tolvane: ${expected}Is a directory" "$WORK/tolvane.err" ||
    fail "stderr: $(cat -A "$WORK/tolvane.err")"
  [ "$(app_window_count)" -eq 1 ] || fail "a window besides the box: $(app_window_count)"
else
  boxes=$(probe boxes)
  note "$boxes"
  expect boxes "$(value boxes "$boxes")" 1
  expect "error icon" "$(value box0_icon "$boxes")" 0
  expect "Form1 visible" "$(value visible "$(probe form)")" 0
fi
expect "box title" "$(box_title)" Tolvane
text=$(box_text)
[[ $text == "$expected"?* ]] || fail "box text: expected [$expected<the system's reason>], got [$text]"
sleep 0.5
alive "$APP_PID" || fail "ended with the box still open"

box_dismiss || fail "could not dismiss the box"
app_wait_exit "$APP_PID" 30 || fail "still running 30 s after the box was dismissed"
expect "exit status" "$EXIT_STATUS" 0
[ -z "$(ls -A "$APP/Tolvane.log")" ] || fail "something was written into the folder: $(ls -A "$APP/Tolvane.log")"
