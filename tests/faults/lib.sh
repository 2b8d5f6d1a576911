# Shared steps of the fault tests. Each test is one script for both builds:
#   TEST.sh linux BUILD_DIR            (Xvfb of its own)
#   TEST.sh windows BUILD_DIR STATE    (the run's Xvfb and Wine prefix, made
#                                       by the e2e fixture_setup.sh in STATE)
# Source this file with the script's arguments. It gives the test a folder
# of its own ($WORK), a copy of the program in $APP, and one set of
# helpers over both platforms (platform_linux.sh, platform_windows.sh),
# built on the end-to-end helpers of each platform. Every process that a
# test starts, and every mount it makes, ends with it, however it exits.

FAULTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
TEST_NAME=$(basename "$0" _test.sh)
PLATFORM=${1:-}

APP_PIDS=()     # Tolvane processes (Linux pids, also under Wine)
HELPER_PIDS=()  # anything else the test started in the background
MOUNTS=()       # unmounted at the end

case $PLATFORM in
  linux) source "$FAULTS/platform_linux.sh" "${2:?build folder}" ;;
  windows) source "$FAULTS/platform_windows.sh" "${2:?build folder}" "${3:?state folder of the fixture}" ;;
  *) echo "usage: $0 linux BUILD_DIR | windows BUILD_DIR STATE_DIR" >&2; exit 2 ;;
esac
export LC_ALL=C

# The end of every test, pass or fail: Tolvane first (it may hold files on
# a mount), then the programs it started, then helpers and mounts.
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
  [ "$status" -eq 0 ] && echo "PASS: $TEST_NAME ($PLATFORM)"
  platform_teardown "$status"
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
# it exists, for instance as a mount point) with a copy of the program and
# tolvane.ini: the file given, or stdin with LF line ends made CR LF.
make_app() {
  mkdir -p "$APP"
  cp "$BUILD/$EXE" "$APP/$EXE"
  if [ $# -ge 1 ]; then cp "$1" "$APP/tolvane.ini"; else sed 's/$/\r/' >"$APP/tolvane.ini"; fi
}

# The log's messages, without stamps and CR.
messages() { sed -e 's/^[0-9][0-9]:[0-9][0-9]\.[0-9][0-9] -> //' -e 's/\r$//' "${1:-$APP/Tolvane.log}" 2>/dev/null; }
# count_message TEXT [FILE]: lines whose message is exactly TEXT.
count_message() { messages "${2:-}" | grep -cxF -- "$1"; }
# count_prefix TEXT [FILE]: lines whose message begins with TEXT.
count_prefix() { messages "${2:-}" | awk -v p="$1" 'index($0, p) == 1 {n++} END {print n + 0}'; }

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

# starts FILE: how often a target recorded its start there.
starts() { starts_pids "$1" | wc -l; }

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

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
