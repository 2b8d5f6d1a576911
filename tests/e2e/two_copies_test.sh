#!/usr/bin/env bash
# Two copies of one executable append to one Tolvane.log: the same program
# file started twice from its folder. Each has 5,000 entries whose program
# cannot start, so its first tick logs "Restarting " and "Restart failed "
# for each: 10,000 lines per copy, and the two cycles run at the same time.
# The copies read different settings (the file is replaced between their
# starts), so each line tells which copy wrote it. After the first tick of
# both, both are closed. Every line is whole ("hh:mm.ss -> message" CR LF,
# no stray CR or LF), each copy's lines are all there, once, in its order,
# and the log holds 2 + 10,000 + 1 lines per copy (plus what later cycles
# wrote before the close, when a cycle outlasts the tick).
#   two_copies_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

entries=5000
if [ "$PLATFORM" = linux ]; then missing=/nonexistent/fault-missing-program; else missing='C:\No\Such\Folder\missing.exe'; fi
# settings COPY: the settings of copy COPY (A or B), CR LF.
settings() {
  awk -v copy="$1" -v n=$entries -v program="$missing" \
    'BEGIN {for (k = 1; k <= n; k++) printf "TITLE=Copy %s %d\r\nPROGRAM=%s\r\n", copy, k, program}'
}
settings A >"$WORK/a.ini"
settings B >"$WORK/b.ini"

make_app "$WORK/a.ini"
app_start copy-a
pid_a=$APP_PID
poll 60 eval '[ "$(count_message "Loaded Settings")" -eq 1 ]' || fail "copy A did not load (stderr: $(cat "$WORK/copy-a.err"))"
cp "$WORK/b.ini" "$APP/tolvane.ini.new" && mv "$APP/tolvane.ini.new" "$APP/tolvane.ini"
app_start copy-b
pid_b=$APP_PID
poll 60 eval '[ "$(count_message "Loaded Settings")" -eq 2 ]' || fail "copy B did not load (stderr: $(cat "$WORK/copy-b.err"))"
app_wait_form 60 2 || fail "the two windows did not show"

failed_lines() { count_prefix "Restart failed Copy $1 "; }
both_done() { [ "$(failed_lines A)" -ge $entries ] && [ "$(failed_lines B)" -ge $entries ]; }
poll 420 both_done || fail "the first ticks did not end: copy A $(failed_lines A), copy B $(failed_lines B) failures logged"
done_at=$(now_ms)
forms_close || fail "could not close the windows"
app_wait_exit "$pid_a" 30 || fail "copy A still running 30 s after the close"
status_a=$EXIT_STATUS
app_wait_exit "$pid_b" 30 || fail "copy B still running 30 s after the close"
[ "$status_a" -eq 0 ] && [ "$EXIT_STATUS" -eq 0 ] || fail "exit statuses $status_a and $EXIT_STATUS"

log=$APP/Tolvane.log
note "log: $(wc -l <"$log") lines, $(stat -c %s "$log") bytes"
bad=$(malformed_lines "$log")
[ "$bad" -eq 0 ] || fail "$bad lines are not \"hh:mm.ss -> message\" CR LF: $(grep -navE $'^[0-2][0-9]:[0-5][0-9]\\.[0-5][0-9] -> [^\r]*\r$' "$log" | head -5 | cat -A)"
for message in Started "Loaded Settings" Stopped; do
  [ "$(count_message "$message")" -eq 2 ] || fail "\"$message\" $(count_message "$message") times"
done

# Each copy's own lines in its own order: for every entry "Restarting",
# then "Restart failed" with the reason; nothing else, nothing twice in a
# cycle. A cycle that takes longer than a period of Timer1 is followed at
# once by the held tick's cycle, which the close may cut short: more
# cycles' lines may follow, in the same order.
own_lines=0
for copy in A B; do
  lines=$(messages | awk -v copy="$copy" -v n=$entries '
    index($0, "Copy " copy " ") == 0 { next }
    {
      j = i++ % (2 * n)
      k = int(j / 2) + 1
      want = (j % 2 == 0 ? "Restarting Copy " copy " " k : "Restart failed Copy " copy " " k " : ")
      if (j % 2 == 0 ? $0 != want : index($0, want) != 1 || length($0) == length(want)) {
        printf "copy %s, its line %d: [%s], expected [%s...]\n", copy, i, $0, want
        exit 1
      }
    }
    END { print i + 0 }') || fail "the lines of copy $copy are not all there in order: $lines"
  [ "$lines" -ge $(( 2 * entries )) ] || fail "copy $copy: $lines lines of its entries"
  [ "$lines" -eq $(( 2 * entries )) ] || note "copy $copy: $(( lines - 2 * entries )) lines of later cycles before the close"
  own_lines=$(( own_lines + lines ))
done
[ "$(wc -l <"$log")" -eq $(( 6 + own_lines )) ] || fail "$(wc -l <"$log") lines, not 2 x 3 + $own_lines"

# How much the two cycles overlapped: switches between the copies' lines.
switches=$(messages | awk '/Copy A /{c = "A"} /Copy B /{c = "B"} c != "" && c != last {if (last != "") n++; last = c} END {print n + 0}')
first_b=$(messages | grep -n -m1 'Copy B ' | cut -d: -f1)
last_a=$(messages | grep -n 'Copy A ' | tail -n 1 | cut -d: -f1)
note "the copies' lines alternate $switches times; copy B's first line is line $first_b, copy A's last line $last_a"
[ "$switches" -gt 1 ] || fail "the two cycles did not overlap, so nothing was shown about two writers"
sed -n 's/^[0-9:.]* -> Restart failed Copy A 1 : //p' "$log" | head -n 1 | sed 's/\r$//;s/^/-- reason: /'
