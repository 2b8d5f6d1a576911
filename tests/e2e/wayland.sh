# Wayland desktops for the Linux scenarios, started by the test and ended
# by pid with it. Source it after lib.sh:
#   source "$(dirname "$0")/lib.sh" "$@"; source "$FAULTS/wayland.sh"
#
#   wayland_setup [xvfb]   the test's folder; with xvfb an X server of its
#                          own for Tolvane's window (weston, the fixture);
#                          the shipped program (use_quick_program: the test
#                          build)
#   start_sway             sway headless as an unprivileged user, with its
#                          XWayland open to root: WAYLAND_DISPLAY, DISPLAY
#   start_weston           weston headless as root: WAYLAND_DISPLAY
#   start_kwin             kwin_wayland --virtual --xwayland as the
#                          unprivileged user: WAYLAND_DISPLAY, DISPLAY
#   start_fixture          tests/wayland's compositor of a bare toplevel
#                          list: WAYLAND_DISPLAY, FIXTURE_CONTROL
# Sway and kwin refuse root or need a user of their own; Tolvane and what
# it starts run as root and reach them by the socket's absolute path,
# except on kwin, which grants its window list only to its own user's
# programs (it reads the client's /proc/PID/exe).

[ "$PLATFORM" = linux ] || { echo "SKIP: Wayland desktops are Linux only"; exit 77; }

DESKTOP_UID=65534   # nobody
DESKTOP_GID=65534

# "${AS_DESKTOP_USER[@]}" VAR=VALUE... COMMAND...: runs COMMAND as the
# desktop's user with a clean environment plus the VAR=VALUE words; in the
# background, $! is COMMAND's own pid (setpriv and env exec it).
AS_DESKTOP_USER=(setpriv --reuid=$DESKTOP_UID --regid=$DESKTOP_GID --clear-groups
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 TOLVANE_TEST_MARK="$TOLVANE_TEST_MARK")

# Sway and kwin, which run as the desktop's user: only root may start a
# program as another user.
need_root() {
  [ "$(id -u)" -eq 0 ] || { echo "SKIP: $1 runs as the user nobody here, and only root may start a program as another user"; exit 77; }
}

# A folder of the desktop's user, mode 0700, as a runtime directory is.
user_dir() {
  mkdir -p "$1"
  chown $DESKTOP_UID:$DESKTOP_GID "$1"
  chmod 700 "$1"
}

# Processes that end by themselves once the helpers have ended; the end of
# the test waits for them.
AWAITED_PIDS=()
# A text in the environment of everything that a desktop of the test
# starts (such as its runtime folder): what still carries it at the end is
# ended, by pid, with a warning.
LEFTOVER_MARK=
# Folders outside the build that the test made (for the desktop's user,
# who may not reach the build folder), removed at the end.
REMOVED_DIRS=()
platform_teardown() {
  local pid dir
  for pid in "${AWAITED_PIDS[@]}"; do
    poll 10 eval "! alive $pid" || { echo "WARNING: $pid did not end; ended now" >&2; end_ours "$pid"; }
    wait "$pid" 2>/dev/null
  done
  if [ -n "$LEFTOVER_MARK" ] && ! poll 10 eval '[ -z "$(marked_pids)" ]'; then
    for pid in $(marked_pids); do
      echo "WARNING: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) ($pid) was left; ended now" >&2
      kill "$pid" 2>/dev/null
    done
  fi
  for dir in "${REMOVED_DIRS[@]}"; do rm -rf -- "$dir"; done
  local display
  for display in "${XWAYLAND_DISPLAYS[@]}"; do remove_x_lock "$display"; done
}
# The X displays (":N") of the desktops' XWayland servers. An XWayland
# ended with its compositor may leave its lock and socket in the system's
# temporary folder; they go once no process of that lock runs.
XWAYLAND_DISPLAYS=()
remove_x_lock() {
  local number=${1#:} lock pid
  number=${number%%.*}
  lock=/tmp/.X$number-lock
  [ -f "$lock" ] || return 0
  pid=$(tr -dc 0-9 <"$lock")
  [ -n "$pid" ] && alive "$pid" && return 0
  rm -f -- "$lock" "/tmp/.X11-unix/X$number"
}
# The processes whose environment holds LEFTOVER_MARK.
marked_pids() { grep -lsaF -- "$LEFTOVER_MARK" /proc/[0-9]*/environ | cut -d / -f 3; }

# The test's folder, under the system's temporary folder: the desktop's
# user must enter it (its runtime folders, configuration, logs and the
# programs it runs are there), and a clone may lie where only its owner
# may go (/root, a home folder of mode 700). The build folder holds a link
# to it, named after the test; it is removed when the test passes, and
# the next run of the test removes one that a failure left.
make_work_folder() {
  local link=$BUILD/e2e-wayland/$TEST_NAME old
  mkdir -p "$BUILD/e2e-wayland"
  if [ -L "$link" ]; then
    old=$(readlink "$link")
    [[ ! -d $old || $(basename "$old") != tolvane-"$TEST_NAME".?????? ]] || rm -rf "$old"
  fi
  rm -rf "$link"
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-$TEST_NAME.XXXXXX") ||
    { echo "FAIL: cannot make a folder in ${TMPDIR:-/tmp}" >&2; exit 1; }
  chmod 755 "$WORK"
  ln -s "$WORK" "$link"
  WORK_LINK=$link
  [ "$(id -u)" -ne 0 ] || "${AS_DESKTOP_USER[@]}" test -x "$WORK" || fail "the desktop's user (uid $DESKTOP_UID) cannot" \
    "enter $WORK: a folder above it is closed to other users; set TMPDIR to one that is open to all, as /tmp is"
}

wayland_setup() {
  BUILD=$(cd "$BUILD_ARG" && pwd)
  trap fault_cleanup EXIT
  trap 'exit 130' INT TERM
  make_work_folder
  sanitizer_reports_to_work
  APP=$WORK/app
  # XWayland of a compositor that is not root makes /tmp/.X11-unix as its
  # own user without the sticky bit when it is missing; kwin then refuses
  # it. Made here as the system makes it at boot.
  if [ "$(id -u)" -eq 0 ]; then
    mkdir -p /tmp/.X11-unix
    chown root:root /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
  fi
  # Tolvane's and its programs' own runtime folder (foot needs one).
  export XDG_RUNTIME_DIR=$WORK/root-run
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  export HOME=$WORK/root-home
  mkdir -p "$HOME"
  unset WAYLAND_DISPLAY DISPLAY XDG_CURRENT_DESKTOP
  [ "${1:-}" = xvfb ] && start_xvfb
  # Their waits are of the shipped period, unless a test says otherwise.
  QUICK_TIMER1_MS=$TIMER1_MS
  use_shipped_program
  note "$TEST_NAME in $WORK"
}
use_quick_program() {
  APP_SOURCE=$BUILD/tolvane_quick
  TIMER1_MS=$QUICK_TIMER1_MS
}

# The X display that a compositor's XWayland announced in FILE.
display_from() {
  poll 20 test -s "$1" || return 1
  export DISPLAY=$(head -n 1 "$1")
  XWAYLAND_DISPLAYS+=("$DISPLAY")
  poll 10 eval 'xdpyinfo >/dev/null 2>&1'
}

start_sway() {
  need_root sway
  local run=$WORK/sway-run
  user_dir "$run"
  cat >"$WORK/sway.cfg" <<EOF
xwayland enable
exec sh -c 'xhost +si:localuser:root >"$run/xhost.log" 2>&1; echo "\$DISPLAY" >"$run/display.new"; mv "$run/display.new" "$run/display"'
EOF
  "${AS_DESKTOP_USER[@]}" HOME="$run" XDG_RUNTIME_DIR="$run" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$WORK/sway.cfg" >"$WORK/sway.log" 2>&1 &
  SWAY_PID=$!
  HELPER_PIDS+=("$SWAY_PID")
  poll 20 test -S "$run/wayland-1" || fail "sway made no socket (see $WORK/sway.log)"
  export WAYLAND_DISPLAY=$run/wayland-1
  SWAYSOCK=$(ls "$run"/sway-ipc.*.sock 2>/dev/null | head -n 1)
  export SWAYSOCK
  if ! display_from "$run/display"; then
    ! grep -q "No display available" "$WORK/sway.log" ||
      fail "sway's XWayland found no free X display number below 33: other X servers hold them all"
    fail "sway's XWayland did not let root in (see $WORK/sway.log)"
  fi
  note "sway $SWAY_PID: WAYLAND_DISPLAY=$WAYLAND_DISPLAY DISPLAY=$DISPLAY"
}

# The titles of the windows that sway shows, one a line.
sway_titles() {
  swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(node):
    if node.get("pid") and node.get("name") is not None:
        print(node["name"])
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
# sway_count TITLE: how many windows sway shows with exactly that title.
sway_count() { sway_titles | grep -cxF -- "$1"; }

start_weston() {
  local run=$WORK/weston-run
  mkdir -p "$run" && chmod 700 "$run"
  XDG_RUNTIME_DIR=$run weston --backend=headless-backend.so --socket=weston-test \
    --idle-time=0 >"$WORK/weston.log" 2>&1 &
  WESTON_PID=$!
  HELPER_PIDS+=("$WESTON_PID")
  poll 20 test -S "$run/weston-test" || fail "weston made no socket (see $WORK/weston.log)"
  export WAYLAND_DISPLAY=$run/weston-test
  note "weston $WESTON_PID: WAYLAND_DISPLAY=$WAYLAND_DISPLAY"
}

# kwin_wayland from a copy (the package's binary carries a file capability
# that this machine cannot grant; a copy has none), under a D-Bus session
# of its own, as the desktop's user. Its session script says which X
# display its XWayland opened; only that user may use it.
start_kwin() {
  need_root kwin
  local run=$WORK/kwin-run
  KWIN_HOME=$WORK/kwin-home
  user_dir "$run"
  user_dir "$KWIN_HOME"
  mkdir -p "$WORK/kwin-bin"
  cp /usr/bin/kwin_wayland "$WORK/kwin-bin/kwin_wayland"
  printf '#!/bin/sh\necho "$DISPLAY" >"%s/display.new" && mv "%s/display.new" "%s/display"\n' \
    "$run" "$run" "$run" >"$WORK/kwin-bin/session.sh"
  chmod 755 "$WORK/kwin-bin" "$WORK/kwin-bin/session.sh"
  "${AS_DESKTOP_USER[@]}" HOME="$KWIN_HOME" XDG_RUNTIME_DIR="$run" QT_QPA_PLATFORM=offscreen \
    QT_LOGGING_RULES="kwin_core.debug=true" \
    dbus-run-session -- sh -c 'echo $$ >"$0/kwin.pid"; exec "$1" --virtual --xwayland --socket kwin-test "$2"' \
    "$run" "$WORK/kwin-bin/kwin_wayland" "$WORK/kwin-bin/session.sh" >"$WORK/kwin.log" 2>&1 &
  KWIN_SESSION_PID=$!
  poll 30 test -S "$run/kwin-test" || fail "kwin made no socket (see $WORK/kwin.log)"
  KWIN_PID=$(cat "$run/kwin.pid")
  # Only kwin is ended: its D-Bus session then ends its own bus, which it
  # would leave behind if it were ended itself.
  HELPER_PIDS+=("$KWIN_PID")
  AWAITED_PIDS+=("$KWIN_SESSION_PID")
  KWIN_RUN=$run
  export WAYLAND_DISPLAY=$run/kwin-test
  poll 30 test -s "$run/display" || fail "kwin's XWayland did not start (see $WORK/kwin.log)"
  export DISPLAY=$(cat "$run/display")
  XWAYLAND_DISPLAYS+=("$DISPLAY")
  poll 10 eval '"${AS_DESKTOP_USER[@]}" DISPLAY=$DISPLAY xdpyinfo >/dev/null 2>&1' ||
    fail "kwin's XWayland on $DISPLAY does not answer (see $WORK/kwin.log)"
  note "kwin $KWIN_PID: WAYLAND_DISPLAY=$WAYLAND_DISPLAY DISPLAY=$DISPLAY"
}

# The fixture compositor that serves ext_foreign_toplevel_list_v1 and no
# more; FIXTURE_CONTROL is the pipe that takes its commands (fixture_say).
start_fixture() {
  local run=$WORK/fixture-run
  mkdir -p "$run" && chmod 700 "$run"
  FIXTURE_CONTROL=$WORK/fixture.ctl
  rm -f "$FIXTURE_CONTROL"
  mkfifo "$FIXTURE_CONTROL"
  "$BUILD/toplevel_list_fixture" "$run/fixture-test" "$FIXTURE_CONTROL" >"$WORK/fixture.log" 2>&1 &
  FIXTURE_PID=$!
  HELPER_PIDS+=("$FIXTURE_PID")
  poll 10 grep -q '^ready' "$WORK/fixture.log" || fail "the fixture compositor did not start (see $WORK/fixture.log)"
  export WAYLAND_DISPLAY=$run/fixture-test
  note "fixture $FIXTURE_PID: WAYLAND_DISPLAY=$WAYLAND_DISPLAY"
}

# The fixture ended by its pid, as a compositor that crashes: its socket
# stays until the next one takes it.
stop_fixture() {
  kill "$FIXTURE_PID" && wait "$FIXTURE_PID" 2>/dev/null
}

# fixture_say LINE...: commands for the fixture (toplevel_list_fixture.c
# lists them), written through the pipe in one write.
fixture_say() { printf '%s\n' "$@" >"$FIXTURE_CONTROL"; }
# The fixture's windows as it last listed them in its log: "ID TITLE".
fixture_windows() { awk '/^windows:/ {list = ""; next} /^  / {list = list substr($0, 3) "\n"} END {printf "%s", list}' "$WORK/fixture.log"; }

# foot_command TITLE STARTS [SHELL_COMMAND]: a PROGRAM= value that opens a
# foot window titled TITLE whose shell records foot's pid in STARTS
# ("started PID", as the targets do) and then runs SHELL_COMMAND (default:
# sleeps). Quotes are the ones Tolvane's own splitting takes.
foot_command() {
  local title=$1 starts=$2 then=${3:-exec sleep 3600}
  printf "foot --log-level=warning --title \"%s\" sh -c 'echo started \$PPID >>%s; %s'" "$title" "$(quoted_path "$starts")" "$then"
}

# Starts a program for the test itself (not through Tolvane), recorded for
# the cleanup; its pid in STARTED_PID.
start_helper() {
  "$@" >>"$WORK/helpers.log" 2>&1 &
  STARTED_PID=$!
  HELPER_PIDS+=("$STARTED_PID")
}

# Tolvane started, and its settings loaded.
app_start_loaded() {
  app_start "$@"
  poll 30 eval '[ "$(count_message "Loaded Settings")" -eq 1 ]' ||
    fail "no \"Loaded Settings\" (stderr: $(cat "$WORK/${1:-tolvane}.err"))"
}

# Lines of the log after the first "Loaded Settings".
lines_after_load() { messages | awk 'seen {print} $0 == "Loaded Settings" {seen = 1}'; }
