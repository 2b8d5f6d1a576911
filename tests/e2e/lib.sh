# The library of the end-to-end tests. Each test is one script for both
# builds, NAME_test.sh, run as
#   NAME_test.sh linux BUILD_DIR
#   NAME_test.sh windows BUILD_DIR STATE_DIR   (STATE_DIR/prefix: the run's
#                                               Wine prefix, wine_prefix.sh)
# and registered with e2e_test in CMakeLists.txt. It sources this file with
# its arguments and calls fault_setup [WM]: then it has a folder of its own
# ($WORK), an X server of its own ($DISPLAY), under Wine a copy of the
# prefix with a Wine server of its own, and on Linux the window manager WM
# (E2E_WM, set by e2e_test, rules over WM). make_app puts the program in
# $APP. Every process that the test starts, and every mount that it makes,
# ends with it, by its id, however the test exits.
#
# The program is tolvane_quick, whose Timer1 ticks every TIMER1_MS (set when
# the build is configured); use_shipped_program takes the shipped one.
#
# Script style: bash; one scenario per script, its comment first saying
# what it shows; lower_case names; `[ ]` tests; helpers that wait take a
# limit in seconds and return false when it passes; a failure is `fail
# TEXT`, naming what was expected and what was found.

E2E=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
FAULTS=$E2E  # the name of this folder in scripts written for tests/faults
TEST_NAME=${E2E_NAME:-$(basename "$0" _test.sh)}
PLATFORM=${1:-}

APP_PIDS=()     # Tolvane processes (Linux pids, also under Wine)
HELPER_PIDS=()  # anything else the test started in the background
MOUNTS=()       # unmounted at the end

source "$E2E/common.sh"

# Registers a process that the test started, so that the cleanup ends it.
track() { HELPER_PIDS+=("$1"); }

# starts FILE: how often a target recorded its start there.
starts() { starts_pids "$1" | wc -l; }
starts_are() { [ "$(starts "$1")" -eq "$2" ]; }

# --- Timer1 --------------------------------------------------------------

# tick_seconds N: a limit for N ticks of Timer1 to come and their cycles
# to end, in whole seconds: N periods and time to spare.
tick_seconds() { echo $(( ($1 * TIMER1_MS + 999) / 1000 + E2E_SLACK )); }

# The shipped program, whose Timer1 ticks every 10 s, instead of the test
# build; before make_app.
use_shipped_program() {
  APP_SOURCE=$BUILD/$EXE
  TIMER1_MS=10000
}

# --- Setup and cleanup ---------------------------------------------------

case $PLATFORM in
  linux) source "$E2E/platform_linux.sh" "${2:?build folder}" ;;
  windows) source "$E2E/platform_windows.sh" "${2:?build folder}" "${3:?state folder of the run}" ;;
  *) echo "usage: $0 linux BUILD_DIR | windows BUILD_DIR STATE_DIR" >&2; exit 2 ;;
esac
# Timer1's period of tolvane_quick, as the build was configured.
TIMER1_MS=$(sed -n 's/^TOLVANE_QUICK_TIMER1_MS:[A-Z]*=//p' "$BUILD/CMakeCache.txt" 2>/dev/null)
[ -n "$TIMER1_MS" ] || { echo "FAIL: no TOLVANE_QUICK_TIMER1_MS in $BUILD/CMakeCache.txt" >&2; exit 1; }

# fault_setup [WM]: the test's folder, display, and window manager (Linux)
# or Wine prefix (Windows).
fault_setup() {
  WM=${E2E_WM:-${1:-none}}
  WORK=$BUILD/e2e/$TEST_NAME${E2E_WM:+-$E2E_WM}
  APP=$WORK/app
  rm -rf "$WORK"
  mkdir -p "$WORK"
  trap fault_cleanup EXIT
  trap 'exit 130' INT TERM
  sanitizer_reports_to_work
  start_xvfb
  platform_setup
  note "$TEST_NAME ($PLATFORM${E2E_WM:+, $WM}) on $DISPLAY in $WORK"
}

# In the sanitizer build (linux-asan) every process of the test reports to
# files in $WORK, whatever becomes of its stderr; the cleanup fails a test
# that has one. Leaks are not looked for: Tolvane ends with _exit, before
# any leak check, and the helpers keep their X connections to their end.
# Elsewhere the variables reach no sanitizer and do nothing.
sanitizer_reports_to_work() {
  local to="detect_leaks=0:log_path=\"$WORK/sanitizer\""
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}$to"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}$to"
}

# The end of every test, pass or fail: Tolvane first (it may hold files on
# a mount), then the programs it started, then helpers, mounts, the
# platform's own, the window manager and the X server.
fault_cleanup() {
  local status=$? pid file mount
  trap - EXIT INT TERM
  for pid in "${APP_PIDS[@]}"; do end_ours "$pid"; done
  for pid in "${APP_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  for file in "$WORK"/*.starts; do
    [ -f "$file" ] || continue
    for pid in $(starts_pids "$file"); do end_target "$pid"; done
  done
  for pid in "${HELPER_PIDS[@]}"; do end_ours "$pid"; done
  for pid in "${HELPER_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  for mount in "${MOUNTS[@]}"; do unmount "$mount"; done
  platform_teardown
  stop_wm
  stop_xvfb
  for file in "$WORK"/sanitizer.*; do
    [ -f "$file" ] || continue
    echo "FAIL: a sanitizer's report, $file:" >&2
    cat "$file" >&2
    status=1
  done
  # A folder outside the build folder (WORK_LINK names it there) goes
  # when the test passes or is skipped.
  [ "$status" -ne 0 ] && [ "$status" -ne 77 ] || [ -z "${WORK_LINK:-}" ] || rm -rf "$WORK" "$WORK_LINK"
  [ "$status" -eq 0 ] && echo "PASS: $TEST_NAME ($PLATFORM${E2E_WM:+, $WM})"
  exit "$status"
}

# make_app [SETTINGS_FILE]: the program's own folder $APP (made here unless
# it exists, for instance as a mount point) with a copy of the program,
# named as shipped, and tolvane.ini: the file given, or stdin with LF line
# ends made CR LF.
make_app() {
  mkdir -p "$APP"
  cp "$APP_SOURCE" "$APP/$EXE"
  if [ $# -ge 1 ]; then cp "$1" "$APP/tolvane.ini"; else sed 's/$/\r/' >"$APP/tolvane.ini"; fi
}

# end_under_box WHAT sigterm|dismiss: ends the Tolvane of $APP_PID under
# its box: by SIGTERM, which ends it at once (status 143), or as the user
# does, with OK (status 0).
end_under_box() {
  local what=$1
  if [ "$2" = sigterm ]; then
    kill -TERM "$APP_PID"
    app_wait_exit "$APP_PID" 10 || fail "$what: SIGTERM under the box did not end it"
    expect "$what: exit status after SIGTERM under the box" "$EXIT_STATUS" 143
  else
    box_dismiss || fail "$what: could not dismiss the box"
    app_wait_exit "$APP_PID" 30 || fail "$what: still running 30 s after the box was dismissed"
    expect "$what: exit status" "$EXIT_STATUS" 0
  fi
}

# write_ini LINE...: tolvane.ini in $APP from the arguments, CR LF.
write_ini() { printf '%s\r\n' "$@" >"$APP/tolvane.ini"; }
