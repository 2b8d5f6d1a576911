#!/usr/bin/env bash
# A caption of 40,000 characters, more than Wine's FindWindowW can find:
# the first cycle starts its program, the wait ends once its window comes,
# and later cycles find it and start nothing (a second entry that cannot
# start marks the end of each cycle).
#   long_caption_test.sh windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup
title="Long caption $(printf 'x%.0s' $(seq 39987))"
[ "${#title}" -eq 40000 ] || fail "the caption has ${#title} characters, not 40,000"
printf '%s' "$title" >"$WORK/caption.txt"

make_app </dev/null
# Too long for a command line: the target reads its caption from the file
# (after the placeholder caption x that watched_command gives it).
write_ini "TITLE=$title" \
  "PROGRAM=$(watched_command x "$WORK/long.starts" --title-file "$(quoted_path "$WORK/caption.txt")" --delay 2000)" \
  "TITLE=Marker" \
  'PROGRAM=C:\No\Such\marker.exe'
app_start
app_wait_form 60 || fail "no window: $(cat "$WORK/tolvane.err")"
# A busy machine of two cores may take half a minute more to start a
# program under Wine; the poll ends as soon as it holds.
poll $(( $(tick_seconds 1) + 30 )) starts_are "$WORK/long.starts" 1 || fail "the program of the long caption was not started"
poll 30 log_has "Restarted $title" || fail "the wait did not end when the window came: $(messages | cut -c 1-80)"
poll "$(tick_seconds 2)" log_count_is "Restarting Marker" 2 || fail "no second cycle: $(messages | cut -c 1-80)"
expect "starts of the long caption's program" "$(starts "$WORK/long.starts")" 1
expect "its restarts" "$(count_message "Restarting $title")" 1

forms_close || fail "could not close Form1"
app_wait_exit "$APP_PID" 30 || fail "still running 30 s after the close"
