#!/usr/bin/env bash
# A program started through a launcher that ends at once is followed with
# everything the launcher started: waited for until its window appears, and
# started once. The entries, both missing at the first tick:
#   Slow Launched  behind a launcher (Linux: sh -c "target &"; Windows:
#                  cmd /c start ""), its window 15 s after its start, long
#                  after the launcher's end and the grace of one period;
#   Plain          an ordinary target.
# The first cycle restarts both, in order; the next cycles start nothing,
# and Tolvane sleeps while it waits.
#   launcher_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

slow=$(watched_command "Slow Launched" "$WORK/slow.starts" --delay 15000)
{
  echo "TITLE=Slow Launched"
  if [ "$PLATFORM" = linux ]; then
    echo "PROGRAM=/bin/sh -c '$slow &'"
  else
    echo "PROGRAM=cmd.exe /c start \"\" $slow"
  fi
  echo "TITLE=Plain"
  echo "PROGRAM=$(watched_command "Plain" "$WORK/plain.starts")"
} | make_app
app_start
app_wait_form 60 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"

poll "$(tick_seconds 1)" eval '[ "$(count_message "Restarting Slow Launched")" -ge 1 ]' ||
  fail "Slow Launched was not restarted: $(messages)"
waited=$(now_ms)
cpu_before=$(cpu_seconds "$APP_PID")
poll 60 eval '[ "$(count_message "Restarted Slow Launched")" -ge 1 ]' ||
  fail "the window of Slow Launched was not waited for: $(messages)"
wall=$(( $(now_ms) - waited ))
cpu=$(awk -v a="$cpu_before" -v b="$(cpu_seconds "$APP_PID")" 'BEGIN {printf "%.2f", b - a}')
note "cpu ${cpu} s in the wait of $wall ms"
awk -v c="$cpu" -v w="$wall" 'BEGIN {exit !(c * 1000 < w / 2)}' || fail "Tolvane spun: ${cpu} s of CPU in $wall ms"

poll "$(tick_seconds 1)" eval '[ "$(count_message "Restarted Plain")" -ge 1 ]' ||
  fail "Plain was not restarted: $(messages)"
expected=("Started" "Loaded Settings" "Restarting Slow Launched" "Restarted Slow Launched"
  "Restarting Plain" "Restarted Plain")
mapfile -t got < <(messages)
[ "${got[*]}" = "${expected[*]}" ] || fail "the log is \"${got[*]}\", not \"${expected[*]}\""

# The cycles after it find both windows.
sleep $(( 3 * TIMER1_MS / 1000 + 1 ))
for name in slow plain; do
  starts_are "$WORK/$name.starts" 1 || fail "$name: started $(starts "$WORK/$name.starts") times"
done
[ "$(messages | wc -l)" -eq "${#expected[@]}" ] || fail "the next cycles logged: $(messages)"
