#!/usr/bin/env bash
# The disk fills up while the program runs. The program's folder is a
# small tmpfs of its own; once the first tick has logged, the disk is filled
# to the last block and a watched window is closed, so that the next tick's
# first line cannot be written: the "Error_Log : " box shows, the program
# ends when it is dismissed, and every earlier line is intact.
#
# tmpfs hands out whole pages, so a line fits as long as the log's last page
# has room. The two titles are long enough for the first tick to fill the
# log's first page to the byte (4096 = 50 + 98 + 2 x (987 + 987)): the next
# line then needs a page that the disk no longer has.
#   disk_full_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

page=$(getconf PAGESIZE)
[ "$page" -eq 4096 ] || { echo "SKIP: the line sizes assume pages of 4096 bytes, not $page"; exit 77; }
exe_pages=$(( ($(stat -c %s "$BUILD/$EXE") + page - 1) / page ))
mkdir -p "$APP"
if ! mount -t tmpfs -o "size=$(( exe_pages * page + 64 * 1024 )),mode=0755" tmpfs "$APP" 2>"$WORK/mount.err"; then
  echo "SKIP: cannot mount a tmpfs here ($(cat "$WORK/mount.err")); needs root or CAP_SYS_ADMIN"
  exit 77
fi
MOUNTS+=("$APP")

pad=$(printf 'x%.0s' $(seq 975))
title_a="Disk Full A $pad"  # 987 characters each
title_b="Disk Full B $pad"
[ ${#title_a} -eq 987 ] || fail "title length ${#title_a}"
make_app <<INI
TITLE=$title_a
PROGRAM=$(watched_command "$title_a" "$WORK/a.starts")
TITLE=$title_b
PROGRAM=$(watched_command "$title_b" "$WORK/b.starts")
INI
app_start
app_wait_form 60 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"
poll 60 eval '[ "$(count_message "Restarted $title_b")" -eq 1 ]' || fail "the first tick did not restart both: $(messages | cut -c1-40)"
[ "$(stat -c %s "$APP/Tolvane.log")" -eq 4096 ] ||
  fail "the first tick's lines take $(stat -c %s "$APP/Tolvane.log") bytes, not one page: $(messages | cut -c1-40)"
before=$(cat "$APP/Tolvane.log")

# The last free block goes to a filler; then nothing more fits.
cat /dev/zero >"$APP/filler" 2>/dev/null
[ "$(stat -f -c %a "$APP")" -eq 0 ] || fail "$(stat -f -c %a "$APP") blocks still free after the filler"
pid_a=$(starts_pids "$WORK/a.starts")
end_target "$pid_a"
filled=$(now_ms)

box_wait 40 || fail "no box 40 s after the disk was filled (stderr: $(cat "$WORK/tolvane.err"))"
note "box $(( $(now_ms) - filled )) ms after the disk was filled"
[ "$(box_title)" = Tolvane ] || fail "box title: [$(box_title)]"
expected="Error_Log : Cannot write to $(path_for_app "$APP/Tolvane.log"): "
text=$(box_text)
note "box text: $text"
[[ $text == "$expected"?* ]] || fail "box text: expected [$expected<the system's reason>], got [$text]"
if [ "$PLATFORM" = linux ]; then
  [ "$(box_line)" = "Tolvane: Tolvane: ${expected}No space left on device" ] ||
    fail "stderr: $(cat -A "$WORK/tolvane.err")"
fi
sleep 1
alive "$APP_PID" || fail "ended with the box still open"

box_dismiss || fail "could not dismiss the box"
app_wait_exit "$APP_PID" 20 || fail "still running 20 s after the box was dismissed"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"

[ "$(stat -c %s "$APP/Tolvane.log")" -eq 4096 ] ||
  fail "the log is $(stat -c %s "$APP/Tolvane.log") bytes now: part of the failed line was written: $(tail -c 64 "$APP/Tolvane.log" | od -c)"
[ "$(cat "$APP/Tolvane.log")" = "$before" ] || fail "the earlier lines changed"
[ "$(malformed_lines "$APP/Tolvane.log")" -eq 0 ] || fail "a damaged line: $(od -c "$APP/Tolvane.log" | tail)"
[ "$(messages | cut -c1-11)" = $'Started\nLoaded Sett\nRestarting \nRestarted D\nRestarting \nRestarted D' ] ||
  fail "log: $(messages | cut -c1-40)"
[ "$(starts "$WORK/a.starts")" -eq 1 ] || fail "the closed program was started again although its line failed"
