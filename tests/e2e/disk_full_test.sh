#!/usr/bin/env bash
# The disk fills up while the program runs. The program's folder is a
# small tmpfs of its own; once the first tick has logged, the disk is filled
# to the last block and a watched window is closed, so that the next tick's
# first line cannot be written whole: the "Error_Log : " box shows, the
# program ends when it is dismissed, and the log holds the earlier lines
# byte for byte and nothing else, so that every line in it stays whole.
#
# tmpfs hands out whole pages, so a line fits as long as the log's last page
# has room. Two long titles make the first tick end the log ROOM bytes short
# of a page (4096 - ROOM = 50 + 98 + 4 x the length of a title), and the next line is
# longer than ROOM:
#   ROOM 0     the page is full: not a byte of the line can be written;
#   ROOM 100   the line is cut where the disk ends: the piece written is
#              taken off again (a later run's first line would be glued
#              onto it).
#   disk_full_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

page=$(getconf PAGESIZE)
[ "$page" -eq 4096 ] || { echo "SKIP: the line sizes assume pages of 4096 bytes, not $page"; exit 77; }
# The program that make_app copies there.
exe_pages=$(( ($(stat -c %s "$APP_SOURCE") + page - 1) / page ))

# run_case ROOM: one program folder on its own tmpfs, one run.
run_case() {
  local room=$1
  note "the log $room bytes short of a full page when the disk fills up"
  APP=$WORK/app-$room
  mkdir -p "$APP"
  if ! mount -t tmpfs -o "size=$(( exe_pages * page + 64 * 1024 )),mode=0755" tmpfs "$APP" 2>"$WORK/mount.err"; then
    echo "SKIP: cannot mount a tmpfs here ($(cat "$WORK/mount.err")); needs root or CAP_SYS_ADMIN"
    exit 77
  fi
  MOUNTS+=("$APP")

  local length=$(( 987 - room / 4 )) pad title_a title_b
  pad=$(printf 'x%.0s' $(seq $(( length - 12 ))))
  title_a="Disk Full A $pad"
  title_b="Disk Full B $pad"
  make_app <<INI
TITLE=$title_a
PROGRAM=$(watched_command "$title_a" "$WORK/a-$room.starts")
TITLE=$title_b
PROGRAM=$(watched_command "$title_b" "$WORK/b-$room.starts")
INI
  app_start "tolvane-$room"
  app_wait_form 60 || fail "no window (stderr: $(cat "$WORK/tolvane-$room.err"))"
  poll 60 eval '[ "$(count_message "Restarted $title_b")" -eq 1 ]' ||
    fail "the first tick did not restart both: $(messages | cut -c1-40)"
  local size=$(( page - room ))
  [ "$(stat -c %s "$APP/Tolvane.log")" -eq "$size" ] ||
    fail "the first tick's lines take $(stat -c %s "$APP/Tolvane.log") bytes, not $size: $(messages | cut -c1-40)"
  cp "$APP/Tolvane.log" "$WORK/before-$room.log"

  # The last free block goes to a filler; then nothing more fits.
  cat /dev/zero >"$APP/filler" 2>/dev/null
  [ "$(stat -f -c %a "$APP")" -eq 0 ] || fail "$(stat -f -c %a "$APP") blocks still free after the filler"
  end_target "$(starts_pids "$WORK/a-$room.starts")"
  local filled
  filled=$(now_ms)

  box_wait "$(tick_seconds 2)" || fail "no box $(tick_seconds 2) s after the disk was filled (stderr: $(cat "$WORK/tolvane-$room.err"))"
  note "box $(( $(now_ms) - filled )) ms after the disk was filled"
  [ "$(box_title "tolvane-$room")" = Tolvane ] || fail "box title: [$(box_title "tolvane-$room")]"
  local expected text
  expected="Error_Log : Cannot write to $(path_for_app "$APP/Tolvane.log"): "
  text=$(box_text "tolvane-$room")
  note "box text: $text"
  [[ $text == "$expected"?* ]] || fail "box text: expected [$expected<the system's reason>], got [$text]"
  if [ "$PLATFORM" = linux ]; then
    [[ $(box_line "tolvane-$room") == "Tolvane: $expected"?* ]] ||
      fail "stderr: $(cat -A "$WORK/tolvane-$room.err")"
  fi
  sleep 1
  alive "$APP_PID" || fail "ended with the box still open"

  box_dismiss || fail "could not dismiss the box"
  app_wait_exit "$APP_PID" 20 || fail "still running 20 s after the box was dismissed"
  [ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"

  cmp -s "$WORK/before-$room.log" "$APP/Tolvane.log" ||
    fail "the log is not the earlier lines alone: $(tail -c +$(( size + 1 )) "$APP/Tolvane.log" | od -c | head)"
  [ "$(malformed_lines "$APP/Tolvane.log")" -eq 0 ] || fail "a damaged line: $(od -c "$APP/Tolvane.log" | tail)"
  [ "$(starts "$WORK/a-$room.starts")" -eq 1 ] || fail "the closed program was started again although its line failed"
}

run_case 0
run_case 100
