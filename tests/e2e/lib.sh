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
set -uo pipefail
export LC_ALL=C  # texts are compared as bytes

E2E=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
TEST_NAME=${E2E_NAME:-$(basename "$0" _test.sh)}
PLATFORM=${1:-}

APP_PIDS=()     # Tolvane processes (Linux pids, also under Wine)
HELPER_PIDS=()  # anything else the test started in the background
MOUNTS=()       # unmounted at the end
XVFB_PID=""
WM_PID=""

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
note() { echo "-- $*"; }

# Registers a process that the test started, so that the cleanup ends it.
track() { HELPER_PIDS+=("$1"); }

# poll SECONDS COMMAND...: true once COMMAND succeeds (every 0.1 s), false
# after SECONDS.
poll() {
  local limit=$1; shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

alive() { kill -0 "$1" 2>/dev/null && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }

# app_wait_exit PID SECONDS: waits for a Tolvane process to end; its exit
# status in EXIT_STATUS.
app_wait_exit() {
  poll "$2" eval "! alive $1" || return 1
  wait "$1" 2>/dev/null
  EXIT_STATUS=$?
}

# CPU seconds that a running process has used so far (user + system).
cpu_seconds() {
  awk -v hz="$(getconf CLK_TCK)" '{printf "%.2f", ($14 + $15) / hz}' "/proc/$1/stat" ||
    fail "process $1 is gone: no CPU time to read"
}

# --- The log -------------------------------------------------------------

# The log's messages, without stamps and CR.
messages() { sed -e 's/^[0-9][0-9]:[0-9][0-9]\.[0-9][0-9] -> //' -e 's/\r$//' "${1:-$APP/Tolvane.log}" 2>/dev/null; }
# count_message TEXT [FILE]: lines whose message is exactly TEXT.
count_message() { messages "${2:-}" | grep -cxF -- "$1"; }
# count_prefix TEXT [FILE]: lines whose message begins with TEXT.
count_prefix() { messages "${2:-}" | awk -v p="$1" 'index($0, p) == 1 {n++} END {print n + 0}'; }
log_has() { messages | grep -qxF -- "$1"; }
# log_count_is TEXT N: for poll.
log_count_is() { [ "$(count_message "$1")" -eq "$2" ]; }

# Lines of FILE that are not "hh:mm.ss -> message" CR LF, with a message
# free of CR, counted over the file split at LF; a file that does not end
# in CR LF counts one more.
malformed_lines() {
  local file=$1 bad
  bad=$(grep -cvaE $'^[0-2][0-9]:[0-5][0-9]\\.[0-5][0-9] -> [^\r]*\r$' "$file")
  if [ -s "$file" ] && [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' \n')" != 0d0a ]; then
    bad=$((bad + 1))
  fi
  echo "$bad"
}

# expect WHAT ACTUAL EXPECTED
expect() { [ "$2" = "$3" ] || fail "$1: expected [$3], got [$2]"; }
# expect_lines WHAT ACTUAL LINE...: ACTUAL holds exactly these lines.
expect_lines() {
  local what=$1 actual=$2 expected
  shift 2
  expected=$(printf '%s\n' "$@")
  [ "$actual" = "$expected" ] || fail "$what: expected
$expected
got
$actual"
}
# expect_log MESSAGE...: the whole log, message by message, every line whole.
expect_log() {
  [ ! -f "$APP/Tolvane.log" ] || [ "$(malformed_lines "$APP/Tolvane.log")" -eq 0 ] ||
    fail "a line of Tolvane.log is not \"hh:mm.ss -> message\" CR LF: $(od -c "$APP/Tolvane.log" | head -20)"
  expect_lines "Tolvane.log" "$(messages)" "$@"
}

# Seconds of the day at which the first line with MESSAGE was logged.
log_second() {
  local stamp
  stamp=$(sed 's/\r$//' "$APP/Tolvane.log" | awk -v m="$1" 'substr($0, 13) == m {print substr($0, 1, 8); exit}')
  [ -n "$stamp" ] || fail "no \"$1\" in Tolvane.log"
  echo $((10#${stamp:0:2} * 3600 + 10#${stamp:3:2} * 60 + 10#${stamp:6:2}))
}
# log_seconds_between FROM TO: seconds from the line FROM to the line TO,
# across midnight too.
log_seconds_between() {
  local a b
  a=$(log_second "$1") && b=$(log_second "$2") || exit 1
  echo $(( (b - a + 86400) % 86400 ))
}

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

# --- The virtual display -------------------------------------------------

# Xvfb at 96 dpi on a display number that it picks itself among the free
# ones (-displayfd: no race between tests that start at the same moment).
# -noreset keeps the root's properties when the last client leaves. With
# XFT_DPI set, the root also carries Xft.dpi, as a desktop's resources do.
start_xvfb() {
  local numberfile=$WORK/display-number
  rm -f "$numberfile"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
    3>"$numberfile" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  poll 10 test -s "$numberfile" || fail "Xvfb did not start (see $WORK/xvfb.log)"
  export DISPLAY=":$(tr -d '\n' <"$numberfile")"
  poll 10 eval 'xdpyinfo >/dev/null 2>&1' || fail "Xvfb on $DISPLAY does not answer"
  if [ -n "${XFT_DPI:-}" ]; then
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$XFT_DPI" || fail "cannot set Xft.dpi"
  fi
}

stop_xvfb() {
  [ -n "$XVFB_PID" ] || return 0
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
}

root_has_client_list() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "window id"; }

# start_wm none|openbox|twm: a window manager on $DISPLAY, ready to manage.
start_wm() {
  case $1 in
    none) return 0 ;;
    openbox)
      HOME=$WORK XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache \
        openbox --sm-disable >"$WORK/wm.log" 2>&1 &
      WM_PID=$!
      # Ready to manage once it keeps the client list.
      poll 15 root_has_client_list || fail "openbox did not start (see $WORK/wm.log)" ;;
    twm)
      # Placed at once, not by hand; twm keeps no _NET_CLIENT_LIST.
      # The fonts are the server's built-in one, as Xvfb may have no other.
      printf '%s\n' 'RandomPlacement' 'UsePPosition "on"' 'NoGrabServer' \
        'TitleFont "fixed"' 'ResizeFont "fixed"' 'MenuFont "fixed"' 'IconFont "fixed"' \
        'IconManagerFont "fixed"' >"$WORK/twmrc"
      twm -f "$WORK/twmrc" >"$WORK/wm.log" 2>&1 &
      WM_PID=$! ;;
    *) fail "unknown window manager $1" ;;
  esac
  "$BUILD/x11_probe" wait-wm 15000 || fail "$1 did not take the screen (see $WORK/wm.log)"
}

stop_wm() {
  [ -n "$WM_PID" ] || return 0
  kill "$WM_PID" 2>/dev/null
  wait "$WM_PID" 2>/dev/null
  WM_PID=""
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
  start_xvfb
  platform_setup
  note "$TEST_NAME ($PLATFORM${E2E_WM:+, $WM}) on $DISPLAY in $WORK"
}

# The end of every test, pass or fail: Tolvane first (it may hold files on
# a mount), then the programs it started, then helpers, mounts, the
# platform's own, the window manager and the X server.
fault_cleanup() {
  local status=$? pid file mount
  trap - EXIT INT TERM
  for pid in "${APP_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${APP_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  for file in "$WORK"/*.starts; do
    [ -f "$file" ] || continue
    for pid in $(starts_pids "$file"); do end_target "$pid"; done
  done
  for pid in "${HELPER_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${HELPER_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  for mount in "${MOUNTS[@]}"; do unmount "$mount"; done
  platform_teardown
  stop_wm
  stop_xvfb
  [ "$status" -eq 0 ] && echo "PASS: $TEST_NAME ($PLATFORM${E2E_WM:+, $WM})"
  exit "$status"
}

# Unmounts, waiting a little for files that a process just closed.
unmount() {
  local tries
  for tries in $(seq 50); do
    umount "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "WARNING: $1 is busy; detached instead" >&2
  umount -l "$1"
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

# write_ini LINE...: tolvane.ini in $APP from the arguments, CR LF.
write_ini() { printf '%s\r\n' "$@" >"$APP/tolvane.ini"; }
