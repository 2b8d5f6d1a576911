#!/usr/bin/env bash
# A PROGRAM= line that names a document, not a program: the start fails,
# and the log says so with the command line and the system's reason, in
# which nothing is left unfilled (no "%1"); on Windows the reason names
# the document. Tolvane goes on and ends normally.
#   document_program_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

title="Fault Notes Document"
mkdir -p "$APP"
printf 'notes\r\n' >"$APP/notes.txt"
document=$(path_for_app "$APP/notes.txt")
command=$(quoted_path "$APP/notes.txt")
make_app <<INI
TITLE=$title
PROGRAM=$command
INI
app_start
app_wait_form 60 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"
# The first tick falls due one Timer1 period after the window was created.
failed="Restart failed $title : Cannot start \"$command\": "
# (grep, since the path holds backslashes)
poll 40 eval 'messages | grep -qF -- "$failed"' || fail "no start failure: $(messages)"
line=$(messages | grep -F -- "$failed")
reason=${line#"$failed"}
note "reason: $reason"
[ -n "$reason" ] || fail "no reason: $line"
[[ $reason != *%* ]] || fail "the reason holds an unfilled insert: $line"
if [ "$PLATFORM" = windows ]; then
  [[ $reason == *"$document"* ]] || fail "the reason does not name the document: $line"
fi
forms_close || fail "could not close the window"
app_wait_exit "$APP_PID" 20 || fail "still running 20 s after the close"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
[ "$(messages | tail -n 1)" = Stopped ] || fail "the log does not end with Stopped"
