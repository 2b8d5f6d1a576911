#!/usr/bin/env bash
# A caption too long for the usual paths: 40,000 characters under Wine,
# more than its FindWindowW can find; on Linux 300 KiB, more than an X
# server takes in one drawing request. Its row is drawn (cut) and ends
# nothing; the first cycle starts its program and logs the caption whole,
# the wait ends once its window comes, and later cycles find it and start
# nothing (a second entry that cannot start marks the end of each cycle).
#   long_caption_test.sh windows BUILD_DIR STATE_DIR | linux BUILD_DIR
source "$(dirname "$0")/lib.sh" "$@"
fault_setup
length=40000
[ "$PLATFORM" = linux ] && length=$((300 * 1024))
title="Long caption $(head -c $((length - 13)) /dev/zero | tr '\0' x)"
[ "${#title}" -eq "$length" ] || fail "the caption has ${#title} characters, not $length"
printf '%s' "$title" >"$WORK/caption.txt"
# Log lines of PREFIX and the caption: grep takes them from a file, as the
# caption is longer than an argument may be.
count_caption_line() {
  printf '%s%s\n' "$1" "$title" >"$WORK/line.txt"
  messages | grep -cxFf "$WORK/line.txt"
}
caption_line_count_is() { [ "$(count_caption_line "$1")" -eq "$2" ]; }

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
poll 30 caption_line_count_is "Restarted " 1 || fail "the wait did not end when the window came: $(messages | cut -c 1-80)"
poll "$(tick_seconds 2)" log_count_is "Restarting Marker" 2 || fail "no second cycle: $(messages | cut -c 1-80)"
expect "starts of the long caption's program" "$(starts "$WORK/long.starts")" 1
expect "its restarts" "$(count_caption_line "Restarting ")" 1
alive "$APP_PID" || fail "Tolvane ended: $(cut -c 1-300 "$WORK/tolvane.err")"
# Its row: the caption's first 1,023 characters and the mark of the cut
# (on Linux x11_texts_test reads the rows).
if [ "$PLATFORM" = windows ]; then
  row=$(value row0 "$(probe --utf8 form)")
  [ "$row" = "${title:0:1023}…" ] || fail "row 0 is not the caption cut: ${#row} characters, ending [${row: -20}]"
fi

forms_close || fail "could not close Form1"
app_wait_exit "$APP_PID" 30 || fail "still running 30 s after the close"
expect "the last line of the log" "$(messages | tail -n 1)" "Stopped"
