#!/usr/bin/env bash
# On Linux, without a usable display Tolvane says so on stderr, writes no
# log and fails. (x_server_gone_test.sh: the display goes while it runs.)
#   no_display_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh"
fault_setup
make_app </dev/null

# run_case WHAT STDERR [ENV...]: runs Tolvane to its end with ENV.
run_case() {
  local what=$1 expected=$2
  shift 2
  note "$what"
  (cd "$APP" && exec env "$@" ./tolvane </dev/null >"$WORK/tolvane.out" 2>"$WORK/tolvane.err")
  local status=$?
  [ "$status" -ne 0 ] || fail "$what: exit status 0"
  expect "$what: stderr" "$(cat "$WORK/tolvane.err")" "$expected"
  [ ! -e "$APP/Tolvane.log" ] || fail "$what: a log was written: $(messages)"
}
run_case "no DISPLAY" "Tolvane: Cannot open the X display: DISPLAY is not set" -u DISPLAY
run_case "a display that does not answer" 'Tolvane: Cannot open the X display ":987"' DISPLAY=:987
