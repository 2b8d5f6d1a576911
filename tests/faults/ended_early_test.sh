#!/usr/bin/env bash
# Programs that end before their window appears do not hold the cycle.
# The entries, in order, all missing at the first tick:
#   Never Shows   the target given an option it does not know: it ends at
#                 once with exit code 2 and opens no window;
#   Target        the target as it is meant to run;
#   Killed At Start (Linux)  a shell that kills itself with signal 9;
#   Handed Over   a launcher that starts the target and ends at once
#                 (Linux: sh -c "target &"; Windows: cmd /c start).
# The first cycle logs "Restart failed Never Shows : <its command line>
# ended before its window appeared (exit code 2)" about one Timer1 period
# after its "Restarting" line, then restarts Target in that same cycle,
# before the tick held meanwhile tries Never Shows again; on Linux the
# killed shell fails with "(killed by signal 9)"; the handed-over window
# is "Restarted". No child of Tolvane is left a zombie (Linux), Tolvane
# does not spin, and a close during the next grace period ends it at once.
#   ended_early_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

never=$(watched_command "Never Shows" "$WORK/never.starts" --no-such-option)
{
  echo "TITLE=Never Shows"
  echo "PROGRAM=$never"
  echo "TITLE=Target"
  echo "PROGRAM=$(watched_command "Target" "$WORK/target.starts")"
  if [ "$PLATFORM" = linux ]; then
    echo "TITLE=Killed At Start"
    echo "PROGRAM=/bin/sh -c 'kill -9 \$\$'"
    echo "TITLE=Handed Over"
    echo "PROGRAM=/bin/sh -c '$(watched_command "Handed Over" "$WORK/handed.starts") &'"
  else
    echo "TITLE=Handed Over"
    echo "PROGRAM=cmd.exe /c start \"\" $(watched_command "Handed Over" "$WORK/handed.starts")"
  fi
} | make_app
app_start
started=$(now_ms)
app_wait_form 60 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"

last="Handed Over"
# The first tick at 10 s, a grace period per failing entry.
poll 90 eval '[ "$(count_message "Restarted $last")" -ge 1 ]' ||
  fail "\"$last\" was not restarted: $(messages)"

failed="Restart failed Never Shows : $never ended before its window appeared (exit code 2)"
[ "$(count_message "$failed")" -eq 1 ] || fail "no \"$failed\": $(messages)"
# The first cycle, in order; what the held tick logs may follow.
expected=("Started" "Loaded Settings" "Restarting Never Shows" "$failed" "Restarting Target" "Restarted Target")
[ "$PLATFORM" = linux ] && expected+=("Restarting Killed At Start"
  "Restart failed Killed At Start : /bin/sh -c 'kill -9 \$\$' ended before its window appeared (killed by signal 9)")
expected+=("Restarting Handed Over" "Restarted Handed Over")
mapfile -t got < <(messages | head -n "${#expected[@]}")
for i in "${!expected[@]}"; do
  [ "${got[$i]:-}" = "${expected[$i]}" ] ||
    fail "log line $((i + 1)) is \"${got[$i]:-}\", not \"${expected[$i]}\"; the log: $(messages)"
done
for name in target handed; do
  [ "$(starts "$WORK/$name.starts")" -eq 1 ] || fail "$name: started $(starts "$WORK/$name.starts") times"
done

# The grace is one Timer1 period from the end, which follows the start at once.
stamp_seconds() {
  # The message through the environment: awk -v would take its backslashes as escapes.
  sed 's/\r$//' "$APP/Tolvane.log" | M=$1 awk 'substr($0, 13) == ENVIRON["M"] {
    print substr($0, 1, 2) * 3600 + substr($0, 4, 2) * 60 + substr($0, 7, 2); exit }'
}
grace=$(( ($(stamp_seconds "$failed") - $(stamp_seconds "Restarting Never Shows") + 86400) % 86400 ))
note "Never Shows failed $grace s after its start"
[ "$grace" -ge 9 ] && [ "$grace" -le 20 ] || fail "the wait for Never Shows gave up after $grace s, not one period"

if [ "$PLATFORM" = linux ]; then
  zombies=$(awk -v p="$APP_PID" '$4 == p && $3 == "Z" {print $1}' /proc/[0-9]*/stat 2>/dev/null)
  [ -z "$zombies" ] || fail "zombie children of Tolvane: $zombies"
fi
wall=$(( $(now_ms) - started ))
cpu=$(cpu_seconds "$APP_PID")
note "cpu ${cpu} s in $((wall / 1000)) s"
awk -v c="$cpu" -v w="$wall" 'BEGIN {exit !(c * 1000 < w / 2)}' || fail "Tolvane spun: ${cpu} s of CPU in $wall ms"

# The held tick tries Never Shows again; close during that grace period.
poll 30 eval '[ "$(count_message "Restarting Never Shows")" -ge 2 ]' || fail "the next tick did not retry: $(messages)"
sleep 2
forms_close || fail "could not close the window"
app_wait_exit "$APP_PID" 5 || fail "still running 5 s after a close during the grace period"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
[ "$(messages | tail -n 2 | tr '\n' '|')" = "Restarting Never Shows|Stopped|" ] ||
  fail "the log does not end with the retry and Stopped: $(messages | tail -n 4)"
[ "$(count_prefix "Restart failed Never Shows")" -eq 1 ] || fail "the closed wait was logged as failed: $(messages)"
