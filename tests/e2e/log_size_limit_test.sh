#!/usr/bin/env bash
# A limit on the size of the files that Tolvane writes (ulimit -f), as a
# full disk on Linux: Tolvane.log already holds whole lines up to, or to
# ROOM bytes short of, the limit. The first line ("Started") cannot be
# written whole: the "Error_Log : " box says so, titled "Tolvane", the
# window never shows, dismissing the box ends the program with status 0,
# and the log holds the earlier lines byte for byte and nothing else:
#   ROOM 0    not a byte fits: the write fails (the system's signal for it
#             would end Tolvane unseen);
#   ROOM 10   10 bytes fit: that piece of the line is taken off again.
#   log_size_limit_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh"
[ "$PLATFORM" = linux ] || { echo "SKIP: the limit is set with prlimit, on Linux"; exit 77; }
fault_setup

make_app <<'INI'
TITLE=Anything
INI
log=$APP/Tolvane.log
# 100 whole lines before the run.
for i in $(seq 100); do printf '08:00.00 -> Restarted Window %03d\r\n' "$i"; done >"$WORK/before.log"
size=$(stat -c %s "$WORK/before.log")

for room in 0 10; do
  note "the log $room bytes short of the limit"
  cp "$WORK/before.log" "$log"
  (cd "$APP" && exec prlimit --fsize=$(( size + room )) ./tolvane </dev/null >"$WORK/tolvane.out" \
    2>"$WORK/tolvane.err") &
  APP_PID=$!
  APP_PIDS+=("$APP_PID")
  box_wait 60 || fail "room $room: no box (stderr: $(cat "$WORK/tolvane.err"))"
  expect "room $room: box title" "$(box_title)" Tolvane
  said="Error_Log : Cannot write to $log: File too large"
  [ "$room" -eq 0 ] || said="Error_Log : Cannot write to $log: only $room of 21 bytes written"
  expect "room $room: box text" "$(box_text)" "$said"
  [ "$(app_window_count)" -eq 1 ] || fail "room $room: a window besides the box"
  box_dismiss || fail "room $room: could not dismiss the box"
  app_wait_exit "$APP_PID" 30 || fail "room $room: still running 30 s after the box was dismissed"
  expect "room $room: exit status" "$EXIT_STATUS" 0
  cmp -s "$WORK/before.log" "$log" ||
    fail "room $room: the log is not the earlier lines alone: $(tail -c +$(( size + 1 )) "$log" | od -c | head)"
done
