# Shared steps of the X11 end-to-end tests. Source it, then call
# e2e_setup BUILD_DIR TEST_NAME WM (WM: none, openbox or twm).
#
# Each test gets its own folder under BUILD_DIR/e2e-x11/TEST_NAME, its own
# Xvfb (the first free display from :90 up), its own window manager, and a
# trap that ends every process it started, by pid, however it exits.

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

start_xvfb() {
  local n
  for n in $(seq 90 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    # Ours once the lock names our pid and the server answers; another test
    # may have taken the number a moment earlier, and then ours ends.
    local tries
    for tries in $(seq 100); do
      kill -0 "$XVFB_PID" 2>/dev/null || break
      if [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$XVFB_PID" ] &&
         DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.05
    done
    kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
  done
  fail "no free X display from :90 to :199"
}

start_wm() {
  case $1 in
    none) return 0 ;;
    openbox)
      HOME=$WORK XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache \
        openbox --sm-disable >"$WORK/wm.log" 2>&1 &
      WM_PID=$! ;;
    twm)
      # Placed at once, not by hand; twm keeps no _NET_CLIENT_LIST.
      printf 'RandomPlacement\nUsePPosition "on"\nNoGrabServer\n' >"$WORK/twmrc"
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

# The X id of the main window, by its class, which the message boxes lack.
main_window() { xdotool search --classname '^tolvane$' 2>/dev/null | head -1; }

# A window titled exactly TITLE, shown or not.
window_titled() { xdotool search --name "^$1\$" 2>/dev/null | head -1; }

running() { kill -0 "$1" 2>/dev/null && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }

# wait_exit PID SECONDS: waits for PID to end; its status in EXIT_STATUS.
wait_exit() {
  local pid=$1 limit=$2
  wait_until "$limit" bash -c "! kill -0 $pid 2>/dev/null || [ \"\$(awk '{print \$3}' /proc/$pid/stat 2>/dev/null)\" = Z ]" || return 1
  wait "$pid" 2>/dev/null
  EXIT_STATUS=$?
}
