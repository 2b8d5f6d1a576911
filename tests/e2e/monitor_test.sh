#!/usr/bin/env bash
# The monitor cycle on a real desktop. Entries, in slot order:
#   1. a window that exists with its caption in other case: never started;
#   2. a program that cannot start: "Restart failed" naming its command
#      line and the reason, and the cycle goes on, on every tick;
#   3. a target that shows its window 3 s after it starts: restarted on the
#      first tick, "Restarted" only once its window is there, and again on
#      a later tick after it has been closed by hand (on Linux reaped, no
#      zombie left);
#   4. a target whose window takes the watched caption only 1 s after it
#      opens: found (under Wine a rename raises no event).
# Closing Tolvane logs "Stopped" last; what it started lives on.
#   monitor_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

show_target "CASE Present" "$WORK/present.starts"
window_wait 60 "CASE Present" || fail "no CASE Present window"

if [ "$PLATFORM" = linux ]; then
  missing='/nonexistent/dir/prog --x'
  reason='No such file or directory'
  renamed_args=(--title "'Renamed Target (loading)'" --rename-after 1000 "'Renamed Target'")
else
  missing='C:\No\Such\Folder\nothing.exe /flag'
  reason=''
  renamed_args=(--rename-after 1000)
fi
make_app <<INI
TITLE=case present
PROGRAM=$(watched_command "case present" "$WORK/case.starts")
TITLE=Broken Entry
PROGRAM=$missing
TITLE=Delayed Target
PROGRAM=$(watched_command "Delayed Target" "$WORK/delayed.starts" --delay 3000)
TITLE=Renamed Target
PROGRAM=$(watched_command "Renamed Target" "$WORK/renamed.starts" "${renamed_args[@]}")
INI
app_start
app_wait_form 60 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"

# The first cycle; under Wine the row shows the restart while the target
# delays its window.
if [ "$PLATFORM" = windows ]; then
  wait_probe "$(tick_seconds 1)" row 2 "Restarting Delayed Target"
  wait_probe 30 row 2 "Delayed Target"
fi
poll "$(tick_seconds 1)" log_has "Restarted Renamed Target" ||
  fail "the first cycle did not end: $(messages) / $(cat "$WORK/tolvane.err")"
failed=$(messages | sed -n 4p)
[[ $failed == "Restart failed Broken Entry : Cannot start \"$missing\": "?* ]] ||
  fail "expected a \"Restart failed\" line naming the command line, got [$failed]"
[ -z "$reason" ] || expect "the failure's reason" "$failed" "Restart failed Broken Entry : Cannot start \"$missing\": $reason"
expect_lines "the first cycle" "$(messages | head -n 8)" "Started" "Loaded Settings" \
  "Restarting Broken Entry" "$failed" \
  "Restarting Delayed Target" "Restarted Delayed Target" \
  "Restarting Renamed Target" "Restarted Renamed Target"
waited=$(log_seconds_between "Restarting Delayed Target" "Restarted Delayed Target")
[ "$waited" -ge 2 ] || fail "\"Restarted\" came $waited s after \"Restarting\", before the window can exist"
expect "starts of the delayed target" "$(starts "$WORK/delayed.starts")" 1
expect "starts of the renamed target" "$(starts "$WORK/renamed.starts")" 1

# Closed by hand: started again on a later tick.
window_close "Delayed Target" || fail "could not close the delayed target"
if [ "$PLATFORM" = linux ]; then
  first=$(starts_pids "$WORK/delayed.starts")
  poll 10 eval "! alive $first" || fail "the target did not close"
  sleep 0.5
  [ -z "$(zombie_children "$APP_PID")" ] || fail "zombies: $(zombie_children "$APP_PID")"
fi
poll "$(tick_seconds 2)" starts_are "$WORK/delayed.starts" 2 || fail "the closed target was not started again"
poll 30 log_count_is "Restarted Delayed Target" 2 || fail "no second \"Restarted Delayed Target\": $(messages)"
[ "$PLATFORM" = linux ] || wait_probe 30 row 2 "Delayed Target"

forms_close || fail "could not close the window"
app_wait_exit "$APP_PID" 30 || fail "still running 30 s after the close"
expect "exit status" "$EXIT_STATUS" 0
expect "last line" "$(messages | tail -n 1)" "Stopped"
# Every later cycle tries the program that cannot start again (the close
# may come between its two lines); one of them restarts the closed target.
later=$(messages | sed '1,8d;$d')
expect_lines "later cycles, the missing program's lines left out" \
  "$(grep -vxF -e "Restarting Broken Entry" -e "$failed" <<<"$later")" \
  "Restarting Delayed Target" "Restarted Delayed Target"
tries=$(grep -cxF -e "Restarting Broken Entry" <<<"$later")
fails=$(grep -cxF -e "$failed" <<<"$later")
[ "$tries" -ge 1 ] && [ $(( tries - fails )) -ge 0 ] && [ $(( tries - fails )) -le 1 ] ||
  fail "later cycles: $tries \"Restarting Broken Entry\", $fails \"Restart failed\""
[ ! -e "$WORK/case.starts" ] || fail "the window present in other case was started"
has_window_titled "Delayed Target" || fail "the started target ended with Tolvane"
