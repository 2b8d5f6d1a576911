#!/usr/bin/env bash
# Tolvane run from a folder whose name is outside the system code page,
# "Łódź": without settings, its box names the settings file there as it
# is; with settings, it appends its log there, starts a program that lives
# in that folder and finds its window, and ends with "Stopped".
#   unicode_folder_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

APP=$WORK/$'\xc5\x81\xc3\xb3d\xc5\xba'  # Łódź in UTF-8

make_app </dev/null
rm "$APP/tolvane.ini"
app_start missing
box_wait 60 || fail "no box without settings (stderr: $(cat "$WORK/missing.err"))"
expected="Error_Load_Settings : File not found: $(path_for_app "$APP/tolvane.ini")"
[ "$(box_title missing)" = Tolvane ] || fail "box title: [$(box_title missing)]"
[ "$(box_text missing)" = "$expected" ] || fail "box text: expected [$expected], got [$(box_text missing)]"
box_dismiss || fail "could not dismiss the box"
app_wait_exit "$APP_PID" 20 || fail "still running 20 s after the box was dismissed"

title="Fault Folder Target"
WATCHED_TARGET=$APP/$TARGET_NAME
cp "$BUILD/$TARGET_NAME" "$WATCHED_TARGET"
make_app <<INI
TITLE=$title
PROGRAM=$(watched_command "$title" "$WORK/folder.starts")
INI
rm -f "$APP/Tolvane.log"
app_start
app_wait_form 60 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"
# The first tick falls due 10 s after the window was created.
poll 40 eval '[ "$(count_message "Restarted $title")" -eq 1 ]' ||
  fail "the program in the folder was not restarted: $(messages)"
[ "$(starts "$WORK/folder.starts")" -eq 1 ] || fail "$(starts "$WORK/folder.starts") starts of the program"
forms_close || fail "could not close the window"
app_wait_exit "$APP_PID" 20 || fail "still running 20 s after the close"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
[ "$(messages)" = "Started
Loaded Settings
Restarting $title
Restarted $title
Stopped" ] || fail "the log: $(messages)"
