# The fault tests' helpers for tolvane.exe under Wine, over
# tests/e2e/win32/lib.sh: the run's X server and Wine prefix (made by the
# e2e fixture_setup.sh in STATE), win_target.exe as the watched program,
# win_probe.exe and fault_win_probe.exe to read and drive the desktop.
#   source platform_windows.sh BUILD_DIR STATE_DIR      (through lib.sh)
source "$FAULTS/../e2e/win32/lib.sh" "$1" "$2" "fault_$TEST_NAME"
BUILD=$BIN
EXE=tolvane.exe
TARGET_NAME=win_target.exe  # the watched program, in $BUILD
WORK=$ROOT
T=$WORK  # where win_probe's helpers keep their output
APP=$WORK/app

fault_setup() { trap fault_cleanup EXIT; trap 'exit 130' INT TERM; }

platform_teardown() {
  (exit "$1")
  cleanup
}

path_for_app() { winpath "$1"; }

# watched_command TITLE STARTS_FILE [TARGET_ARGS...]: a PROGRAM= value that
# starts a target showing a window titled TITLE and recording its starts;
# the target is $WATCHED_TARGET when a test sets it (to a copy elsewhere).
watched_command() {
  local title=$1 starts=$2
  shift 2
  printf '"%s" --title "%s" --starts "%s"' "$(winpath "${WATCHED_TARGET:-$BUILD/$TARGET_NAME}")" "$title" "$(winpath "$starts")"
  [ $# -gt 0 ] && printf ' %s' "$*"
  return 0
}

starts_pids() { start_pids "$1"; }

end_target() { wine "$BUILD/win_probe.exe" kill "$1" >/dev/null 2>&1; }

# app_start [LABEL]: tolvane.exe from $APP, Wine's output in $WORK/LABEL.out
# and .err. Wine takes the Unix names of files in the locale's character
# set: UTF-8, as on a user's desktop (the prefix's code page stays 1252). With FAULT_MARKER set, a launcher starts it holding an
# inheritable handle of that file, with inheritance on; the launcher's
# pid stands for Tolvane's, and Tolvane's own Windows pid goes into a
# .starts file so that the cleanup ends it.
app_start() {
  local label=${1:-tolvane}
  if [ -n "${FAULT_MARKER:-}" ]; then
    (cd "$APP" && LC_ALL=C.UTF-8 exec wine "$BUILD/fault_win_probe.exe" launch "$(winpath "$FAULT_MARKER")" \
      "$(winpath "$APP/$EXE")" </dev/null >"$WORK/$label.out" 2>"$WORK/$label.err") &
    APP_PID=$!
    APP_PIDS+=("$APP_PID")
    poll 60 grep -qs '^marker=' "$WORK/$label.out" || fail "the launcher did not start Tolvane: $(cat "$WORK/$label.err")"
    sed -n 's/.* pid=\([0-9]*\).*/start \1\r/p' "$WORK/$label.out" >"$WORK/$label-launched.starts"
  else
    (cd "$APP" && LC_ALL=C.UTF-8 exec wine "./$EXE" </dev/null >"$WORK/$label.out" 2>"$WORK/$label.err") &
    APP_PID=$!
    APP_PIDS+=("$APP_PID")
  fi
}

form_count() { value forms "$(probe form 2>/dev/null)"; }

# app_wait_form SECONDS [COUNT]: until COUNT forms (default 1) exist and
# the first one shows.
app_wait_form() {
  poll "$1" eval '[ "$(form_count)" -ge '"${2:-1}"' ] && probe wait 0 visible >/dev/null 2>&1'
}

box_wait() { probe wait "$1" box >/dev/null 2>&1; }
# In UTF-8, as on Linux.
box_title() { printf '%b' "$(value box0_title "$(probe --utf8 boxes)")"; }
box_text() { printf '%b' "$(value box0_text "$(probe --utf8 boxes)")"; }
box_dismiss() { probe ok >/dev/null; }

forms_close() { wine "$BUILD/fault_win_probe.exe" close-all >/dev/null 2>>"$WORK/probe.err"; }

# forms_ping SECONDS: pings every form through its message loop for
# SECONDS; prints "pings=N answered=A max_ms=M slow=S forms=F".
forms_ping() { wine "$BUILD/fault_win_probe.exe" ping "$1" 200 2>>"$WORK/probe.err"; }
