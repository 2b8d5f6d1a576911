# The end-to-end helpers on Linux: the real tolvane in the test's Xvfb,
# x11_target as the watched program, fault_x11_probe, x11_probe and
# xdotool to read and drive the desktop.
#   source platform_linux.sh BUILD_DIR      (through lib.sh)
BUILD=$(cd "$1" && pwd)
EXE=tolvane
APP_SOURCE=$BUILD/tolvane_quick
E2E_SLACK=15  # seconds to spare in a wait for ticks (a poll ends as soon as it holds)
TARGET_NAME=x11_target  # the watched program, in $BUILD
BUILD_ARG=$1  # the name in scripts written for tests/faults

platform_setup() { start_wm "$WM"; }
platform_teardown() { :; }

# The path of a file as Tolvane itself names it.
path_for_app() { printf '%s' "$1"; }
# quoted_path PATH: PATH as one word of a PROGRAM= value, in double quotes,
# which Tolvane's splitting and a shell read alike (a clone's path may hold
# spaces).
quoted_path() {
  local path=${1//\\/\\\\}
  path=${path//\"/\\\"}
  path=${path//\$/\\\$}
  printf '"%s"' "${path//\`/\\\`}"
}
# recorded_shell STARTS_FILE [COMMAND]: a PROGRAM= value: a shell that
# records its pid in STARTS_FILE as the targets do, then runs COMMAND
# (default: sleeps, without a window).
recorded_shell() { printf "/bin/sh -c 'echo started \$\$ >>%s; %s'" "$(quoted_path "$1")" "${2:-exec sleep 300}"; }

# watched_command TITLE STARTS_FILE [TARGET_ARGS...]: a PROGRAM= value that
# starts a target showing a window titled TITLE and recording its starts;
# the target is $WATCHED_TARGET when a test sets it (to a copy elsewhere).
watched_command() {
  local title=$1 starts=$2
  shift 2
  printf '%s --title "%s" --log %s' "$(quoted_path "${WATCHED_TARGET:-$BUILD/$TARGET_NAME}")" "$title" "$(quoted_path "$starts")"
  [ $# -gt 0 ] && printf ' %s' "$*"
  return 0
}

# show_target TITLE STARTS_FILE [TARGET_ARGS...]: a target that the test
# starts itself, showing a window titled TITLE and recording its start.
show_target() {
  local title=$1 starts=$2
  shift 2
  "$BUILD/x11_target" --title "$title" --log "$starts" "$@" >>"$WORK/targets.out" 2>&1 &
  track $!
}

starts_pids() { [ -f "$1" ] && awk '$1 == "started" {print $2}' "$1"; }

# A target that has ended long ago may have left its id to a stranger.
end_target() { end_ours "$1"; }

# app_start [LABEL]: Tolvane from $APP, its output in $WORK/LABEL.out and
# .err, nothing of ours open beyond 0, 1 and 2, unless FAULT_MARKER names a
# file: then that file is open on descriptor 5, as a careless parent leaves
# one, and Tolvane holds it from its start.
app_start() {
  local label=${1:-tolvane}
  if [ -n "${FAULT_MARKER:-}" ]; then
    (cd "$APP" && exec ./tolvane </dev/null >"$WORK/$label.out" 2>"$WORK/$label.err" \
      3>&- 4>&- 5<"$FAULT_MARKER" 6>&- 7>&- 8>&- 9>&-) &
  else
    (cd "$APP" && exec ./tolvane </dev/null >"$WORK/$label.out" 2>"$WORK/$label.err" \
      3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-) &
  fi
  APP_PID=$!
  APP_PIDS+=("$APP_PID")
}

# Tolvane's shown main windows and boxes. Not xdotool, which gives up on
# the first window that vanishes while it walks the tree.
form_windows() { "$BUILD/fault_x11_probe" forms 2>/dev/null; }
box_window() { "$BUILD/fault_x11_probe" boxes 2>/dev/null | head -n 1; }
# Tolvane's windows, shown or not: under a box of the load, 1 (the box) as
# long as the main window has never been shown.
app_window_count() { xdotool search --classname '^tolvane$' 2>/dev/null | wc -l; }

# app_wait_form SECONDS [COUNT]: until COUNT main windows (default 1) show.
app_wait_form() { poll "$1" eval '[ "$(form_windows | wc -l)" -ge '"${2:-1}"' ]'; }

box_wait() { poll "$1" box_window >/dev/null; }

# The box's title and text, as Tolvane also writes them to stderr:
# "Tolvane: TITLE: TEXT", or "Tolvane: TEXT" when the title is Tolvane. A
# title ends in no space, and a text's own "NAME : " has one.
box_line() { grep -a '^Tolvane: ' "$WORK/${1:-tolvane}.err" | tail -n 1; }
box_title() { box_line "$@" | sed -E 's/^Tolvane: ([^:]*[^: ]): .*/\1/; t; s/.*/Tolvane/'; }
box_text() { box_line "$@" | sed -E 's/^Tolvane: ([^:]*[^: ]: )?//'; }

# Presses Return in the box, as the user dismisses it.
box_dismiss() {
  local box
  box=$(box_window)
  [ -n "$box" ] || return 1
  xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box" 2>/dev/null
  xdotool key --clearmodifiers Return
}

# Asks every main window to close, as a window manager's close button does.
forms_close() {
  local window closed=0
  for window in $(form_windows); do
    "$BUILD/x11_probe" close "$window" && closed=$((closed + 1))
  done
  [ "$closed" -gt 0 ]
}

# forms_ping SECONDS: pings the main window through its event loop for
# SECONDS; prints "pings=N answered=A max_ms=M slow=S".
forms_ping() { "$BUILD/fault_x11_probe" ping "$(form_windows | head -n 1)" "$1" 200; }

# A window titled exactly TITLE, shown or not.
window_titled() { xdotool search --name "^$1\$" 2>/dev/null | head -1; }
has_window_titled() { [ -n "$(window_titled "$1")" ]; }
# window_wait SECONDS TITLE: until a window of that title exists.
window_wait() { poll "$1" has_window_titled "$2"; }
# Closes the window titled TITLE, as a window manager's close button does.
window_close() { "$BUILD/x11_probe" close "$(window_titled "$1")"; }

# The children of PID that have ended and were never reaped.
zombie_children() {
  local stat
  for stat in /proc/[0-9]*/stat; do
    awk -v parent="$1" '$4 == parent && $3 == "Z" {print $1}' "$stat" 2>/dev/null
  done
}

# target_alive PID: a process that Tolvane started still runs.
target_alive() { alive "$1"; }
