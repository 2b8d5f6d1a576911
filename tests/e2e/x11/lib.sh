# Shared steps of the X11 end-to-end tests. Source it, then call
# e2e_setup BUILD_DIR TEST_NAME WM (WM: none, openbox or twm).
#
# Each test gets its own folder under BUILD_DIR/e2e-x11/TEST_NAME-WM, its
# own Xvfb, its own window manager, and a trap that ends every process it
# started, by pid, however it exits.

set -uo pipefail

E2E_PIDS=()     # ended first, in reverse order
XVFB_PID=""
WM_PID=""

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() { echo "-- $*"; }

# Registers a process that the test started, so the trap ends it.
track() { E2E_PIDS+=("$1"); }

e2e_cleanup() {
  local status=$?
  trap - EXIT INT TERM
  local i
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${E2E_PIDS[$i]}" 2>/dev/null
  done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  if [ -n "$WM_PID" ]; then kill "$WM_PID" 2>/dev/null; wait "$WM_PID" 2>/dev/null; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; fi
  exit "$status"
}

# wait_until SECONDS COMMAND...: true once COMMAND succeeds, polled every
# 0.1 s; false when SECONDS have passed.
wait_until() {
  local limit=$1; shift
  local deadline=$((SECONDS + limit))
  while ! "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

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
  wait_until 10 test -s "$numberfile" || fail "Xvfb did not start (see $WORK/xvfb.log)"
  export DISPLAY=":$(tr -d '\n' <"$numberfile")"
  wait_until 10 xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"
  if [ -n "${XFT_DPI:-}" ]; then
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$XFT_DPI" || fail "cannot set Xft.dpi"
  fi
}

start_wm() {
  case $1 in
    none) return 0 ;;
    openbox)
      HOME=$WORK XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache \
        openbox --sm-disable >"$WORK/wm.log" 2>&1 &
      WM_PID=$!
      # Ready to manage once it keeps the client list.
      wait_until 15 root_has_client_list ||
        fail "openbox did not start (see $WORK/wm.log)" ;;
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

e2e_setup() {
  BUILD=$(cd "$1" && pwd)
  local name=$2
  WM=$3
  WORK=$BUILD/e2e-x11/$name-$WM
  rm -rf "$WORK"
  mkdir -p "$WORK"
  trap e2e_cleanup EXIT
  trap 'exit 130' INT TERM
  start_xvfb
  start_wm "$WM"
  note "$name under $WM on $DISPLAY in $WORK"
}

# A folder with its own copy of the program, the settings file from stdin
# (LF line ends become CR LF), and nothing else.
make_app_dir() {
  APP=$WORK/app
  mkdir -p "$APP"
  cp "$BUILD/tolvane" "$APP/tolvane"
  sed 's/$/\r/' >"$APP/tolvane.ini"
}

# Starts Tolvane from $APP with its output in $WORK and no descriptor of
# ours beyond 0, 1 and 2 (so what a started program holds is Tolvane's).
start_tolvane() {
  (cd "$APP" && exec ./tolvane </dev/null >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-) &
  TOLVANE_PID=$!
  track "$TOLVANE_PID"
}

# The log's messages, without the time stamps and the CR.
log_messages() { sed -e 's/^[0-9][0-9]:[0-9][0-9]\.[0-9][0-9] -> //' -e 's/\r$//' "$APP/Tolvane.log" 2>/dev/null; }

log_has() { log_messages | grep -qxF -- "$1"; }

# The X id of the main window, by its class; while no box is open it is
# the only window of that class.
main_window() { xdotool search --classname '^tolvane$' 2>/dev/null | head -1; }
# The windows of Tolvane that exist, shown or not: under a box of the
# load, 1 (the box) as long as the main window has never been shown.
tolvane_window_count() { xdotool search --classname '^tolvane$' 2>/dev/null | wc -l; }

# A window titled exactly TITLE, shown or not.
window_titled() { xdotool search --name "^$1\$" 2>/dev/null | head -1; }

running() { kill -0 "$1" 2>/dev/null && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }

# wait_exit PID SECONDS: waits for PID to end; its status in EXIT_STATUS.
wait_exit() {
  local pid=$1 limit=$2
  wait_until "$limit" ended "$pid" || return 1
  wait "$pid" 2>/dev/null
  EXIT_STATUS=$?
}

# Seconds since midnight of the first log line whose message is MESSAGE.
log_second() {
  local stamp
  stamp=$(sed 's/\r$//' "$APP/Tolvane.log" | grep -m1 -F -- " -> $1" | grep -x ".* -> $1" | cut -c1-8)
  [ -n "$stamp" ] || { echo -1; return; }
  echo $((10#${stamp:0:2} * 3600 + 10#${stamp:3:2} * 60 + 10#${stamp:6:2}))
}

# Seconds from the line FROM to the line TO, across midnight too.
log_seconds_between() {
  local a b
  a=$(log_second "$1"); b=$(log_second "$2")
  echo $(( (b - a + 86400) % 86400 ))
}

# The children of PID that have ended and were never reaped.
zombie_children() {
  local stat
  for stat in /proc/[0-9]*/stat; do
    awk -v parent="$1" '$4 == parent && $3 == "Z" {print $1}' "$stat" 2>/dev/null
  done
}

# The pid on line N of a target's start log ("started <pid>").
started_pid() { sed -n "${2}p" "$1" 2>/dev/null | awk '{print $2}'; }

line_count() { [ -f "$1" ] && wc -l <"$1" || echo 0; }

# The X id of a window with the exact caption TITLE that is shown.
shown_window_titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }

# Presses Return in the message box BOX, as the user dismisses it.
dismiss_box() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null
  xdotool key --clearmodifiers Return
}

# Conditions to wait for.
has_window_titled() { [ -n "$(window_titled "$1")" ]; }
has_shown_window_titled() { [ -n "$(shown_window_titled "$1")" ]; }
main_window_shown() { [ -n "$(xdotool search --onlyvisible --classname '^tolvane$' 2>/dev/null)" ]; }
root_has_client_list() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "window id"; }
ended() { ! running "$1"; }
log_count_is() { [ "$(log_messages | grep -cxF -- "$1")" -eq "$2" ]; }
file_is() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
