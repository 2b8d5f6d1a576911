#!/usr/bin/env bash
# Watched programs that keep closing right after they open: ten entries,
# each a target that shows its window and ends about 300 ms after its start,
# for five ticks: 50 disappearances. Each one is restarted once, never
# twice: per entry, the target's starts, the "Restarting " lines and the
# "Restarted " lines agree, all entries alike, and no entry is restarted
# twice within one tick. All the while Tolvane's window answers through
# its event loop within 1 s, and it does not spin.
#   flapping_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
# Under a window manager on Linux: it keeps the client list that the
# lookup reads, and lags behind windows that come and go.
fault_setup openbox

entries=10
ticks=5
{
  for k in $(seq $entries); do
    echo "TITLE=Flap $k"
    echo "PROGRAM=$(watched_command "Flap $k" "$WORK/flap-$k.starts" --close-after 300)"
  done
} | make_app
app_start
started=$(now_ms)
app_wait_form 60 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"

# Pings through the first ticks and the gaps between them (the first tick
# falls due 10 s after the start, then one every 10 s); they end before the
# last tick, after which the window is closed.
ping_seconds=$(( 10 * ticks - 5 ))
forms_ping "$ping_seconds" >"$WORK/ping.txt" 2>"$WORK/ping.err" &
pinger=$!
HELPER_PIDS+=("$pinger")

all_restarted() {
  local k
  for k in $(seq $entries); do
    [ "$(count_message "Restarted Flap $k")" -ge "$ticks" ] || return 1
  done
}
poll $(( 10 * ticks + 90 )) all_restarted ||
  fail "not every entry was restarted $ticks times: $(messages | sort | uniq -c | sort -k2 | head -40)"
wall=$(( $(now_ms) - started ))
cpu=$(cpu_seconds "$APP_PID")
# The next tick is about 10 s away: close between the cycles.
forms_close || fail "could not close the window"
app_wait_exit "$APP_PID" 20 || fail "still running 20 s after the close"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
[ "$(messages | tail -n 1)" = Stopped ] || fail "the log does not end with Stopped: $(messages | tail -n 3)"
[ "$(malformed_lines "$APP/Tolvane.log")" -eq 0 ] || fail "a damaged line in the log"

total=0
for k in $(seq $entries); do
  restarting=$(count_message "Restarting Flap $k")
  restarted=$(count_message "Restarted Flap $k")
  started_k=$(starts "$WORK/flap-$k.starts")
  [ "$restarting" -eq "$started_k" ] && [ "$restarted" -eq "$started_k" ] ||
    fail "Flap $k: $started_k starts, $restarting \"Restarting\", $restarted \"Restarted\""
  [ "$restarting" -eq "$(count_message "Restarting Flap 1")" ] ||
    fail "Flap $k was restarted $restarting times, Flap 1 $(count_message "Restarting Flap 1") times"
  # Two restarts of one entry are a tick apart (10 s), never in one cycle.
  gaps=$(sed 's/\r$//' "$APP/Tolvane.log" | awk -v m="Restarting Flap $k" '
    substr($0, 13) == m {
      t = substr($0, 1, 2) * 3600 + substr($0, 4, 2) * 60 + substr($0, 7, 2)
      if (seen) { d = (t - last + 86400) % 86400; printf "%d ", d }
      last = t; seen = 1
    }')
  for gap in $gaps; do
    [ "$gap" -ge 5 ] || fail "Flap $k restarted twice within $gap s (gaps: $gaps)"
  done
  total=$((total + restarting))
done
note "$total restarts of $entries entries; gaps of Flap 1: $(echo $gaps)"

wait "$pinger"
ping_status=$?
note "pings: $(cat "$WORK/ping.txt")"
[ "$ping_status" -eq 0 ] || fail "the window did not answer every ping within 1 s: $(cat "$WORK/ping.txt" "$WORK/ping.err")"
note "cpu ${cpu} s in $((wall / 1000)) s"
awk -v c="$cpu" -v w="$wall" 'BEGIN {exit !(c * 1000 < w / 2)}' || fail "Tolvane spun: ${cpu} s of CPU in $wall ms"
