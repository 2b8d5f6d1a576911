# The end-to-end helpers for tolvane.exe under Wine: a copy of the run's
# prefix (wine_prefix.sh made it in STATE/prefix) with a Wine server of the
# test's own on the test's Xvfb, win_target.exe as the watched program,
# win_probe.exe and fault_win_probe.exe to read and drive the desktop.
#   source platform_windows.sh BUILD_DIR STATE_DIR      (through lib.sh)
BUILD=$(cd "$1" && pwd)
STATE=$(cd "$2" && pwd)
EXE=tolvane.exe
APP_SOURCE=$BUILD/tolvane_quick.exe
TARGET_NAME=win_target.exe  # the watched program, in $BUILD
E2E_SLACK=20  # seconds to spare in a wait for ticks: Wine is slow to start things

# The prefix in links to the run's one, with registry files of its own
# (Wine's server replaces them whole when it saves them), and its server.
platform_setup() {
  [ -f "$STATE/prefix/system.reg" ] || fail "no Wine prefix in $STATE (wine_prefix.sh makes it)"
  wine_env "$WORK/prefix"
  cp -al "$STATE/prefix" "$WINEPREFIX" || fail "cannot copy the Wine prefix"
  local file
  for file in "$STATE"/prefix/*.reg "$STATE/prefix/.update-timestamp"; do
    cp --remove-destination "$file" "$WINEPREFIX/" || fail "cannot copy $file"
  done
  start_wineserver
  WINE_STARTED=1
}

# Whatever still runs in the prefix ends with its server.
platform_teardown() { [ -z "${WINE_STARTED:-}" ] || stop_wineserver; }

# The Windows name of a Linux path (Wine's drive Z: is /).
winpath() { printf 'Z:%s' "${1//\//\\}"; }
path_for_app() { winpath "$1"; }
# quoted_path PATH: PATH as one word of a PROGRAM= value.
quoted_path() { printf '"%s"' "$(winpath "$1")"; }

# watched_command TITLE STARTS_FILE [TARGET_ARGS...]: a PROGRAM= value that
# starts a target showing a window titled TITLE and recording its starts;
# the target is $WATCHED_TARGET when a test sets it (to a copy elsewhere).
watched_command() {
  local title=$1 starts=$2
  shift 2
  printf '%s --title "%s" --starts %s' "$(quoted_path "${WATCHED_TARGET:-$BUILD/$TARGET_NAME}")" "$title" "$(quoted_path "$starts")"
  [ $# -gt 0 ] && printf ' %s' "$*"
  return 0
}

# show_target TITLE STARTS_FILE [TARGET_ARGS...]: a target that the test
# starts itself, showing a window titled TITLE and recording its start.
show_target() {
  local title=$1 starts=$2
  shift 2
  start_target --title "$title" --starts "$(winpath "$starts")" "$@"
}
# start_target ARGUMENTS...: win_target.exe with these arguments.
start_target() {
  wine "$BUILD/win_target.exe" "$@" >>"$WORK/targets.out" 2>&1 &
  track $!
}

# The Windows process ids that a --starts file recorded, one per start.
starts_pids() { [ -f "$1" ] && sed -n 's/^start \([0-9]*\)\r$/\1/p' "$1"; }

# The probes that take no wait of their own fail after a minute (a busy
# machine of two cores), instead of holding the test to ctest's limit.
end_target() { timeout 60 wine "$BUILD/win_probe.exe" kill "$1" >/dev/null 2>&1; }

# app_start [LABEL]: tolvane.exe from $APP, Wine's output in $WORK/LABEL.out
# and .err. Wine takes the Unix names of files in the locale's character
# set: UTF-8, as on a user's desktop (the prefix's code page stays 1252).
# With FAULT_MARKER set, a launcher starts it holding an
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

# probe ARGS...: win_probe.exe's reading, "key=value" lines. Its longest
# waits are 60 s; a probe that hangs beyond that fails the test.
probe() {
  timeout 90 wine "$BUILD/win_probe.exe" "$@" >"$WORK/probe.out" 2>>"$WORK/probe.err"
  local status=$?
  cat "$WORK/probe.out"
  return $status
}
# value KEY READING: the value of one "key=value" line of a reading.
value() { sed -n "s/^$1=//p" <<<"$2" | head -n 1; }
# Text as win_probe prints it: backslash, CR and LF escaped.
escaped() {
  local text=${1//\\/\\\\}
  text=${text//$'\r'/\\r}
  printf '%s' "${text//$'\n'/\\n}"
}
# wait_probe SECONDS CONDITION...: see win_probe's wait.
wait_probe() {
  local seconds=$1
  shift
  probe wait "$seconds" "$@" >/dev/null || fail "waited $seconds s in vain for: $*"
}

# app_wait_form SECONDS [COUNT]: until COUNT forms (default 1) exist and
# the first one shows; one probe that waits, rather than two started anew
# for every look.
app_wait_form() { probe wait "$1" forms "${2:-1}" >/dev/null 2>&1; }

box_wait() { probe wait "$1" box >/dev/null 2>&1; }
# In UTF-8, as on Linux.
box_title() { printf '%b' "$(value box0_title "$(probe --utf8 boxes)")"; }
box_text() { printf '%b' "$(value box0_text "$(probe --utf8 boxes)")"; }
box_dismiss() { probe ok >/dev/null; }

forms_close() { timeout 60 wine "$BUILD/fault_win_probe.exe" close-all >/dev/null 2>>"$WORK/probe.err"; }

# forms_ping SECONDS: pings every form through its message loop for
# SECONDS; prints "pings=N answered=A max_ms=M slow=S forms=F".
forms_ping() { timeout $(( ${1%.*} + 60 )) wine "$BUILD/fault_win_probe.exe" ping "$1" 200 2>>"$WORK/probe.err"; }

has_window_titled() { probe wait 0 window "$1" >/dev/null 2>&1; }
# window_wait SECONDS TITLE: until a window of that title exists.
window_wait() { probe wait "$1" window "$2" >/dev/null 2>&1; }
window_close() { probe close-window "$1" >/dev/null; }

# target_alive PID: a process that Tolvane started (a Windows pid) still runs.
target_alive() { probe alive "$1" >/dev/null; }
