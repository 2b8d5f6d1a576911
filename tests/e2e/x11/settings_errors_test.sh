#!/usr/bin/env bash
# Settings that cannot be loaded: an unrecognised line shows the "ERROR!"
# box with the line; a missing file and a PROGRAM= line before any TITLE=
# show "Error_Load_Settings : " with what went wrong. Each time the main
# window never shows, the log holds "Started" alone, and dismissing the box
# ends the program. A SIGTERM under a box ends it at once, status 143.
#   settings_errors_test.sh BUILD_DIR WM
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" settings_errors "$2"

# run_case BOX_TITLE EXPECTED_STDERR [sigterm]: settings already in $APP.
run_case() {
  local title=$1 expected=$2 how=${3:-dismiss}
  rm -f "$APP/Tolvane.log"
  start_tolvane
  wait_until 20 has_shown_window_titled "$title" ||
    fail "no box titled $title (stderr: $(cat "$WORK/stderr.txt"))"
  local box
  box=$(shown_window_titled "$title")
  wait_until 5 file_is "$WORK/stderr.txt" "$expected" ||
    fail "stderr: $(cat -A "$WORK/stderr.txt") expected: $(printf '%s' "$expected" | cat -A)"
  [ "$(tolvane_window_count)" -eq 1 ] || fail "a window besides the box: $(tolvane_window_count)"
  if [ "$how" = sigterm ]; then
    kill -TERM "$TOLVANE_PID"
    wait_exit "$TOLVANE_PID" 10 || fail "SIGTERM under the box did not end it"
    [ "$EXIT_STATUS" -eq 143 ] || fail "exit status $EXIT_STATUS after SIGTERM under the box"
  else
    dismiss_box "$box"
    wait_exit "$TOLVANE_PID" 10 || fail "still running 10 s after the box was dismissed"
    [ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
  fi
  [ "$(log_messages)" = "Started" ] || fail "log: $(cat -A "$APP/Tolvane.log")"
}

note "an unrecognised line, shown with its leading spaces"
make_app_dir <<'INI'
TITLE=Fine
PROGRAM=true
  TITLE=Indented
TITLE=Never read
INI
run_case 'ERROR!' $'Tolvane: ERROR!: Unknown line in tolvane.ini : \r\n  TITLE=Indented'

note "no settings file"
rm "$APP/tolvane.ini"
run_case Tolvane "Tolvane: Error_Load_Settings : File not found: $APP/tolvane.ini"

note "a PROGRAM= line first; SIGTERM under the box"
printf 'PROGRAM=true\r\nTITLE=x\r\n' >"$APP/tolvane.ini"
run_case Tolvane "Tolvane: Error_Load_Settings : Subscript out of range: a PROGRAM= line comes before the first TITLE= line in $APP/tolvane.ini" sigterm
note "passed"
