#!/usr/bin/env bash
# The log becomes unwritable while the program runs: after "Loaded
# Settings", Tolvane.log is moved away and a folder takes its name. Then
# the watched window closes, so the next tick logs: the "Error_Log : " box
# shows, titled "Tolvane", the program waits under it and ends when it is
# dismissed, without starting the program of the entry. The moved-away file
# holds exactly the lines written before, whole.
#   log_unwritable_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

title="Fault Missing Window"
show_target "$title" "$WORK/present.starts"
window_wait 60 "$title" || fail "the watched window did not open"
make_app <<INI
TITLE=$title
PROGRAM=$(watched_command "$title" "$WORK/missing.starts")
INI
app_start
app_wait_form 60 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"
poll 30 eval '[ "$(count_message "Loaded Settings")" -eq 1 ]' || fail "no \"Loaded Settings\": $(messages)"

mv "$APP/Tolvane.log" "$WORK/before.log"
mkdir "$APP/Tolvane.log"
swapped=$(now_ms)
[ "$(messages "$WORK/before.log")" = $'Started\nLoaded Settings' ] ||
  fail "a tick logged before the log was swapped: $(messages "$WORK/before.log")"
end_target "$(starts_pids "$WORK/present.starts")"

box_wait "$(tick_seconds 2)" || fail "no box $(tick_seconds 2) s after the window closed (stderr: $(cat "$WORK/tolvane.err"))"
note "box $(( $(now_ms) - swapped )) ms after the swap"
[ "$(box_title)" = Tolvane ] || fail "box title: [$(box_title)]"
expected="Error_Log : Cannot open $(path_for_app "$APP/Tolvane.log") for appending: "
text=$(box_text)
note "box text: $text"
[[ $text == "$expected"?* ]] || fail "box text: expected [$expected<the system's reason>], got [$text]"
if [ "$PLATFORM" = linux ]; then
  [ "$(box_line)" = "Tolvane: ${expected}Is a directory" ] ||
    fail "stderr: $(cat -A "$WORK/tolvane.err")"
fi
sleep 1
alive "$APP_PID" || fail "ended with the box still open"

box_dismiss || fail "could not dismiss the box"
app_wait_exit "$APP_PID" 20 || fail "still running 20 s after the box was dismissed"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"

[ "$(malformed_lines "$WORK/before.log")" -eq 0 ] || fail "a line was damaged: $(od -c "$WORK/before.log")"
[ "$(messages "$WORK/before.log")" = $'Started\nLoaded Settings' ] ||
  fail "the old log changed: $(cat -A "$WORK/before.log")"
[ -z "$(ls -A "$APP/Tolvane.log")" ] || fail "something was written into the folder: $(ls -A "$APP/Tolvane.log")"
[ "$(starts "$WORK/missing.starts")" -eq 0 ] || fail "the entry's program was started although its line failed"
