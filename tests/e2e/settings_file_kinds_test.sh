#!/usr/bin/env bash
# Settings that are no regular file, or that others could change: each
# gives the "Error_Load_Settings : " box at once (within 6 s) saying what
# stands there or who else can change it, in a small memory, and starts
# nothing; the log holds "Started" alone. A pipe with no writer does not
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

# check_refused WHAT TEXT: Tolvane on what stands at $APP/tolvane.ini now.
check_refused() {
  local what=$1 text=$2 started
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
  expect_log "Started"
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

  because=". The settings' PROGRAM= lines run as you, so only you and root may change them. Fix: chmod go-w"
  group=$(stat -c %G "$APP")
  set_settings file
  chmod 0666 "$APP/tolvane.ini"
  check_refused "a tolvane.ini of mode 0666" \
    "Error_Load_Settings : Others can change $settings: its group $group and every user may write to it$because '$settings'"
  chmod 0644 "$APP/tolvane.ini"
  chmod 0775 "$APP"
  check_refused "a folder of mode 0775" \
    "Error_Load_Settings : Others can change the folder $APP: its group $group may write to it$because '$APP'"
  chmod 0755 "$APP"
else
  set_settings folder
  check_refused "a folder" "Error_Load_Settings : Not a regular file: $settings is a folder"
  set_settings pipe
  check_refused "a FIFO" "Error_Load_Settings : Not a regular file: $settings is a pipe"
  set_settings device
  check_refused "a symlink to /dev/zero" "Error_Load_Settings : Not a regular file: $settings is a device"
fi
