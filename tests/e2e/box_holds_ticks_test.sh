#!/usr/bin/env bash
# While the "ERROR!" box of the loader is open, ticks of Timer1 fall due
# but start nothing, though the first entry is loaded and its window is
# missing; the main window never shows; after OK the program ends, still
# without a start. (The Linux host proves the same in x11_host_test.)
#   box_holds_ticks_test.sh windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

make_app <<INI
TITLE=Held Tick Target
PROGRAM=$(watched_command "Held Tick Target" "$WORK/held.starts")
no such line
INI
app_start
wait_probe 60 box --title "ERROR!"
sleep $(( (3 * TIMER1_MS + 999) / 1000 ))  # the hold itself: three ticks fall due meanwhile
[ ! -e "$WORK/held.starts" ] || fail "a target was started under the box: $(cat "$WORK/held.starts")"
expect_log "Started"
wait_probe 1 box --title "ERROR!"
expect "Form1 visible" "$(value visible "$(probe form)")" 0

probe ok --title "ERROR!" >/dev/null || fail "could not press OK"
app_wait_exit "$APP_PID" 30 || fail "still running 30 s after OK"
expect "exit status" "$EXIT_STATUS" 0
expect_log "Started"
[ ! -e "$WORK/held.starts" ] || fail "a target was started: $(cat "$WORK/held.starts")"
