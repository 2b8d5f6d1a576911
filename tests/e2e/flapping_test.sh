#!/usr/bin/env bash
# Watched programs that keep closing right after they open: ten entries,
# each a target that shows its window and ends about 300 ms after its start,
# for eight ticks: 80 disappearances. Each one is restarted once, never
# twice: per entry, the target's starts, the "Restarting " lines and the
# lines that end those restarts agree, all entries alike (within half the
# ticks), and no entry is restarted more often than Timer1 ticked. A restart ends in "Restarted "
# when Tolvane saw the window, or, when the target ended before that (a
# busy machine may show a window of 300 ms late or between two looks), in
# "Restart failed ... ended before its window appeared": either is right.
# All the while Tolvane's window answers through its event loop within
# 1 s (nine pings in ten at least), and it does not spin.
#   flapping_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
# Under a window manager on Linux: it keeps the client list that the
# lookup reads, and lags behind windows that come and go.
fault_setup openbox

entries=10
ticks=8
{
  for k in $(seq $entries); do
    echo "TITLE=Flap $k"
    echo "PROGRAM=$(watched_command "Flap $k" "$WORK/flap-$k.starts" --close-after 300)"
  done
} | make_app
app_start
started=$(now_ms)
app_wait_form 60 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"

# Pings through the ticks and the gaps between them, until before the last
# tick; the window is closed after it.
ping_seconds=$(( ((ticks - 1) * TIMER1_MS + 999) / 1000 ))
forms_ping "$ping_seconds" >"$WORK/ping.txt" 2>"$WORK/ping.err" &
pinger=$!
HELPER_PIDS+=("$pinger")

# ended K: how many restarts of Flap K have ended, either way.
ended() { echo $(( $(count_message "Restarted Flap $1") + $(count_prefix "Restart failed Flap $1 : ") )); }
all_restarted() {
  local k
  for k in $(seq $entries); do
    [ "$(ended "$k")" -ge "$ticks" ] || return 1
  done
}
# Each missed window holds the cycle for its grace period of one Timer1
# period: time for a few of them.
poll $(( $(tick_seconds "$ticks") + 60 )) all_restarted ||
  fail "not every entry was restarted $ticks times: $(messages | sed 's/ : .*//' | sort | uniq -c | sort -k2 | head -40)"
wall=$(( $(now_ms) - started ))
cpu=$(cpu_seconds "$APP_PID")
wait "$pinger"
ping_status=$?
forms_close || fail "could not close the window"
app_wait_exit "$APP_PID" 20 || fail "still running 20 s after the close"
closed_at=$(( $(now_ms) - started ))
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
[ "$(messages | tail -n 1)" = Stopped ] || fail "the log does not end with Stopped: $(messages | tail -n 3)"
[ "$(malformed_lines "$APP/Tolvane.log")" -eq 0 ] || fail "a damaged line in the log"
other_failure=$(messages | grep '^Restart failed ' | grep -v ' ended before its window appeared (exit code 0)$' | head -n 1)
[ -z "$other_failure" ] || fail "a restart failed otherwise: $other_failure"
missed=$(count_prefix "Restart failed ")

# The close may cut one restart short: the last "Restarting " line, whose
# end never came, and whose program may not have been started (the close
# ends Tolvane at once, also between that line and the start).
last_restart=$(messages | grep '^Restart' | tail -n 1)
total=0
counts=()
for k in $(seq $entries); do
  restarting=$(count_message "Restarting Flap $k")
  restarted=$(ended "$k")
  [ "$last_restart" = "Restarting Flap $k" ] && cut_short=1 || cut_short=0
  # A program started just before the close may record its start later.
  poll 10 eval '[ "$(starts "$WORK/flap-$k.starts")" -ge $(( restarting - cut_short )) ]'
  started_k=$(starts "$WORK/flap-$k.starts")
  [ "$restarted" -eq $(( restarting - cut_short )) ] &&
    { [ "$started_k" -eq "$restarting" ] || [ "$started_k" -eq "$restarted" ]; } ||
    fail "Flap $k: $started_k starts, $restarting \"Restarting\", $restarted ended"
  # One restart a cycle, and no more cycles than ticks: a held tick starts
  # one more cycle, never two.
  [ "$restarting" -le $(( closed_at / TIMER1_MS + 1 )) ] ||
    fail "Flap $k restarted $restarting times in $closed_at ms, with a tick every $TIMER1_MS ms"
  total=$((total + restarting))
  counts+=("$restarting")
done
note "$total restarts of $entries entries in $closed_at ms; $missed ended before Tolvane saw their window"
# All entries alike: a cycle passes over an entry whose window still
# shows (a late start on a busy machine), now and then; one that broke off
# before the last entries would leave them a restart behind in every cycle.
spread=$(( $(printf '%s\n' "${counts[@]}" | sort -n | tail -n 1) - $(printf '%s\n' "${counts[@]}" | sort -n | head -n 1) ))
[ "$spread" -le $(( ticks / 2 )) ] || fail "the entries were restarted unevenly: ${counts[*]} times"

# Answered within 1 s: a busy machine of two cores may hold Tolvane back
# that long now and then; a cycle that blocked its event loop would keep
# most pings waiting, one in every tick.
note "pings: $(cat "$WORK/ping.txt")"
pings=$(sed -n 's/.*pings=\([0-9]*\).*/\1/p' "$WORK/ping.txt")
slow=$(sed -n 's/.*slow=\([0-9]*\).*/\1/p' "$WORK/ping.txt")
[ -n "$pings" ] && [ "$pings" -gt 0 ] && [ "$(( slow * 10 ))" -le "$pings" ] ||
  fail "the window did not answer pings within 1 s (status $ping_status): $(cat "$WORK/ping.txt" "$WORK/ping.err")"
note "cpu ${cpu} s in $((wall / 1000)) s"
awk -v c="$cpu" -v w="$wall" 'BEGIN {exit !(c * 1000 < w / 2)}' || fail "Tolvane spun: ${cpu} s of CPU in $wall ms"
