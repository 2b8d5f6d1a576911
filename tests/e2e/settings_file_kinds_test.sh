#!/usr/bin/env bash
# Settings that are no regular file, or that others could change: each
# gives the "Error_Load_Settings : " box at once (within 6 s) saying what
# stands there or who else can change it, in a small memory, and starts
# nothing; the log holds "Started" alone. A folder that others can change
# gives the "Error_Log : " box before the first line (the log is written
# there), with the same words; one that is shared by design (sticky, such
# as /tmp) is never advised to be closed. A pipe with no writer does not
# hold the start and /dev/zero is not read. On Linux SIGTERM under the box
# ends the program (status 143); under Wine the box is dismissed. The kinds
# that Wine shows a Windows program: a folder, a FIFO, a device.
#   settings_file_kinds_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

settings=$(path_for_app "$APP/tolvane.ini")
starts=$WORK/kinds.starts
make_app <<INI
TITLE=Never started
PROGRAM=$(watched_command "Never started" "$starts")
INI
cp "$APP/tolvane.ini" "$WORK/settings.ini"
how=dismiss
[ "$PLATFORM" = linux ] && how=sigterm

# The largest memory Tolvane (under Wine: its Wine process) has held, in kB.
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

# check_refused WHAT TEXT [LINE...]: Tolvane on what stands at
# $APP/tolvane.ini now; the log holds the LINEs (default: "Started").
check_refused() {
  local what=$1 text=$2 started
  shift 2
  [ $# -gt 0 ] || set -- Started
  note "$what"
  rm -f "$APP/Tolvane.log"
  started=$(now_ms)
  app_start
  box_wait 60 || fail "$what: no box (stderr: $(cat "$WORK/tolvane.err"))"
  local waited=$(( $(now_ms) - started )) limit=6000
  # Under Wine the time is mostly Wine's own start, which a busy machine of
  # two cores stretches to tens of seconds.
  [ "$PLATFORM" = linux ] || limit=45000
  [ "$waited" -le "$limit" ] || fail "$what: the box came after $waited ms"
  poll 5 eval '[ "$(box_text)" = "$text" ]' ||
    fail "$what: the box says [$(box_text)], expected [$text]"
  expect "$what: box title" "$(box_title)" Tolvane
  local peak
  peak=$(peak_kb "$APP_PID")
  [ -n "$peak" ] && [ "$peak" -lt 200000 ] || fail "$what: a peak of $peak kB"
  end_under_box "$what" "$how"
  expect_log "$@"
  [ ! -e "$starts" ] || fail "$what: a program was started"
  note "$what: the box after $waited ms, a peak of $peak kB"
}

# set_settings KIND: what stands at $APP/tolvane.ini.
set_settings() {
  rm -rf "$APP/tolvane.ini"
  case $1 in
    pipe) mkfifo "$APP/tolvane.ini" ;;
    device) ln -s /dev/zero "$APP/tolvane.ini" ;;
    folder) mkdir "$APP/tolvane.ini" ;;
    file) cp "$WORK/settings.ini" "$APP/tolvane.ini" ;;
  esac
}

if [ "$PLATFORM" = linux ]; then
  set_settings pipe
  check_refused "a pipe" "Error_Load_Settings : Not a regular file: $settings is a named pipe (FIFO)"
  set_settings device
  check_refused "a symlink to /dev/zero" \
    "Error_Load_Settings : Not a regular file: $settings leads to /dev/zero, a character device"
  set_settings folder
  check_refused "a folder" "Error_Load_Settings : Not a regular file: $settings is a folder"

  # The folder that tolvane-setup makes when it is given none.
  setup_folder() {
    case ${XDG_DATA_HOME:-} in
      /*) printf '%s/tolvane' "$XDG_DATA_HOME" ;;
      *) printf '%s/.local/share/tolvane' "${HOME:-"~"}" ;;
    esac
  }
  because=". The settings' PROGRAM= lines run as you, so only you and root may change them. Fix:"
  set_settings file
  chmod 0646 "$APP/tolvane.ini"
  check_refused "a tolvane.ini of mode 0646" \
    "Error_Load_Settings : Others can change $settings: every user may write to it$because chmod go-w '$settings'"
  chmod 0644 "$APP/tolvane.ini"
  chmod 0757 "$APP"
  check_refused "a folder of mode 0757" \
    "Error_Log : Others can change the folder $APP: every user may write to it$because chmod go-w '$APP'" ""
  chmod 1757 "$APP"
  check_refused "a folder of mode 1757, shared by design" \
    "Error_Log : Others can change the folder $APP: every user may write to it$because leave this shared folder as it is and keep Tolvane in a folder of your own, such as the one that tolvane-setup makes when it is given none: $(setup_folder)" ""
  chmod 0755 "$APP"
else
  set_settings folder
  check_refused "a folder" "Error_Load_Settings : Not a regular file: $settings is a folder"
  set_settings pipe
  check_refused "a FIFO" "Error_Load_Settings : Not a regular file: $settings is a pipe"
  set_settings device
  check_refused "a symlink to /dev/zero" "Error_Load_Settings : Not a regular file: $settings is a device"
fi
