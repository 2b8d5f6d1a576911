# What every script that drives the real program shares: failing and
# noting, polling, reading Tolvane.log, the virtual display and its window
# manager, a Wine prefix, and unmounting. Sourced by lib.sh (the
# end-to-end tests), tests/packaging_test.sh and scripts/screenshots.
# The caller sets WORK (a folder for the display's files) and, for the
# window manager check, BUILD (a build folder holding x11_probe).
set -uo pipefail
export LC_ALL=C  # texts are compared as bytes
# Tolvane reads no settings that others can change: what these scripts
# make is the user's alone to change, whatever the caller's umask.
umask 022
SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)  # the project's own
XVFB_PID="${XVFB_PID:-}"
WM_PID="${WM_PID:-}"

# Every process that a script starts, and every one that those start in
# turn, carries this mark in its environment. The system hands out the id
# of an ended process again soon (on a busy machine the ids go round in
# less than a minute): a process is ended by its id only while it is this
# shell's own child or carries the mark, never a stranger that has got the
# id since, such as another test's Wine program in the middle of its start.
export TOLVANE_TEST_MARK="$$.$RANDOM.$(date +%s%N)"
# ours PID: that process is this shell's child, or carries the mark.
ours() {
  local pid=$1 stat
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
  read -r _ parent _ <<<"${stat##*) }"  # the state, then the parent's id
  [ "$parent" = "$$" ] ||
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "TOLVANE_TEST_MARK=$TOLVANE_TEST_MARK"
}
# end_ours PID [SIGNAL]: signals that process (SIGTERM), if it is ours.
end_ours() { ! ours "$1" || kill -"${2:-TERM}" "$1" 2>/dev/null; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
note() { echo "-- $*"; }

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

# --- The virtual display -------------------------------------------------

# Xvfb at 96 dpi on a display number from 64 up, picked at random: the
# numbers below 33 are left to the Wayland compositors' XWayland, which
# looks no further, and many tests at once may hold as many displays. A
# number that another server holds ends Xvfb at once, and another is tried;
# -displayfd says when it listens. -noreset keeps the root's properties
# when the last client leaves. With XFT_DPI set, the root also carries
# Xft.dpi, as a desktop's resources do; with XVFB_SCREEN1 set
# (WIDTHxHEIGHTxDEPTH), the display has a second screen of that size (:N.1).
start_xvfb() {
  local numberfile=$WORK/display-number number screens=(-screen 0 1280x1024x24)
  [ -z "${XVFB_SCREEN1:-}" ] || screens+=(-screen 1 "$XVFB_SCREEN1")
  for number in $(shuf -i 64-4095 -n 20); do
    rm -f "$numberfile"
    Xvfb ":$number" -displayfd 3 "${screens[@]}" -dpi 96 -nolisten tcp -noreset \
      3>"$numberfile" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    # Up to a minute for a busy machine of two cores; it ends as soon as
    # Xvfb listens or has ended.
    poll 60 eval '[ -s "$numberfile" ] || ! alive "$XVFB_PID"'
    [ -s "$numberfile" ] && break
    stop_xvfb
  done
  [ -s "$numberfile" ] || fail "Xvfb did not start (see $WORK/xvfb.log)"
  export DISPLAY=":$(tr -d '\n' <"$numberfile")"
  poll 30 eval 'xdpyinfo >/dev/null 2>&1' || fail "Xvfb on $DISPLAY does not answer"
  if [ -n "${XFT_DPI:-}" ]; then
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$XFT_DPI" || fail "cannot set Xft.dpi"
  fi
}

stop_xvfb() {
  [ -n "$XVFB_PID" ] || return 0
  end_ours "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || :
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
  # Where x11_probe is built, also until the manager holds the root window.
  [ ! -x "${BUILD:-}/x11_probe" ] || "$BUILD/x11_probe" wait-wm 15000 ||
    fail "$1 did not take the screen (see $WORK/wm.log)"
}

stop_wm() {
  [ -n "$WM_PID" ] || return 0
  end_ours "$WM_PID"
  wait "$WM_PID" 2>/dev/null || :
  WM_PID=""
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


# --- Wine ----------------------------------------------------------------

# wine_env PREFIX: the environment of every wine command on PREFIX.
wine_env() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEARCH=win64
  # No installers for .NET and HTML support, no desktop menu entries.
  export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
}

# make_wine_prefix: boots a new prefix in $WINEPREFIX (its server must run)
# where a program that crashes ends at once: its "debugger" exits straight
# away (without one, Wine starts its own, which can hang a test). Its
# output in $WORK/wineboot.log.
make_wine_prefix() {
  mkdir -p "$WINEPREFIX"
  timeout 240 wineboot -i >"$WORK/wineboot.log" 2>&1 || fail "wineboot failed: $(tail "$WORK/wineboot.log")"
  timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
    /d 'cmd.exe /c exit' /f >>"$WORK/wineboot.log" 2>&1 || fail "cannot set the crash debugger: $(tail "$WORK/wineboot.log")"
}

# The prefix's Wine server, persistent, with its output in a file (it
# outlives every wine command and would hold their pipes); ended with every
# program still running in the prefix.
start_wineserver() { mkdir -p "$WINEPREFIX" && wineserver -p >"$WORK/wineserver.log" 2>&1 || fail "the Wine server did not start"; }
stop_wineserver() {
  wineserver -k >/dev/null 2>&1 || :
  timeout 30 wineserver -w >/dev/null 2>&1 || :
  remove_wine_server_folder
}
# The server's folder of the prefix, which Wine leaves behind.
remove_wine_server_folder() { "$SCRIPTS/wine-server-folders" --remove "$WINEPREFIX"; }
