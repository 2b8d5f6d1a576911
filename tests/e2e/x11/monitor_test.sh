#!/usr/bin/env bash
# The monitor cycle on a real desktop: a missing target is started on the
# first tick, about ten seconds after the start, and waited for; a target
# closed by hand is started again on the next tick; a caption that differs
# only in case counts as present; a program that cannot be started is
# logged and the cycle goes on. The started program runs in a session of
# its own, holding no descriptor of Tolvane's.
#   monitor_test.sh BUILD_DIR WM
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" monitor "$2"

make_app_dir <<INI
TITLE=Broken Entry
PROGRAM=/nonexistent/dir/prog --x
TITLE=case present
PROGRAM=$BUILD/x11_target --title 'case present' --log $WORK/case.starts
TITLE=Target Alpha
PROGRAM=$BUILD/x11_target --title 'Target Alpha' --delay 3000 --log $WORK/alpha.starts
INI

"$BUILD/x11_target" --title 'CASE Present' &
track $!
wait_until 10 has_window_titled 'CASE Present' || fail "no CASE Present window"

start_tolvane
wait_until 40 log_has "Restarted Target Alpha" || fail "no restart: $(log_messages) / $(cat "$WORK/stderr.txt")"
track "$(started_pid "$WORK/alpha.starts" 1)"

failed='Restart failed Broken Entry : Cannot start "/nonexistent/dir/prog --x": No such file or directory'
expected=$(printf '%s\n' "Started" "Loaded Settings" "Restarting Broken Entry" "$failed" \
  "Restarting Target Alpha" "Restarted Target Alpha")
[ "$(log_messages)" = "$expected" ] || fail "first cycle: $(log_messages)"

first_tick=$(log_seconds_between "Started" "Restarting Broken Entry")
note "first tick $first_tick s after the start"
[ "$first_tick" -ge 9 ] && [ "$first_tick" -le 12 ] || fail "first tick after $first_tick s"
waited=$(log_seconds_between "Restarting Target Alpha" "Restarted Target Alpha")
[ "$waited" -ge 2 ] || fail "Restarted $waited s after Restarting; the target shows its window after 3 s"

# What the started program holds of Tolvane: nothing but 0, 1 and 2, in a
# session of its own, Tolvane its parent.
alpha=$(started_pid "$WORK/alpha.starts" 1)
fds=$(ls "/proc/$alpha/fd" | sort -n | tr '\n' ' ')
[ "$fds" = "0 1 2 3 " ] || [ "$fds" = "0 1 2 " ] || fail "target's descriptors: $fds"
# (3 is the target's own X connection; check it is a socket it made.)
if [ -e "/proc/$alpha/fd/3" ]; then
  readlink "/proc/$alpha/fd/3" | grep -q '^socket:' || fail "fd 3 of the target: $(readlink "/proc/$alpha/fd/3")"
  inode=$(readlink "/proc/$alpha/fd/3")
  for fd in /proc/"$TOLVANE_PID"/fd/*; do
    [ "$(readlink "$fd")" = "$inode" ] && fail "the target shares $inode with Tolvane"
  done
fi
read -r _ _ _ ppid _ sid _ <"/proc/$alpha/stat"
[ "$ppid" = "$TOLVANE_PID" ] || fail "target's parent $ppid"
[ "$sid" = "$alpha" ] || fail "target's session $sid, not its own"
[ "$(readlink "/proc/$alpha/fd/0")" = /dev/null ] || fail "target's stdin $(readlink "/proc/$alpha/fd/0")"
[ ! -e "$WORK/case.starts" ] || fail "started a target whose caption was there in other case"

# Closed by hand: started again on the next tick.
"$BUILD/x11_probe" close "$(window_titled 'Target Alpha')"
wait_until 10 ended "$alpha" || fail "the target did not close"
sleep 1
[ -z "$(zombie_children "$TOLVANE_PID")" ] || fail "zombies: $(zombie_children "$TOLVANE_PID")"
wait_until 25 log_count_is 'Restarted Target Alpha' 2 ||
  fail "not restarted after the close: $(log_messages)"
track "$(started_pid "$WORK/alpha.starts" 2)"
[ "$(line_count "$WORK/alpha.starts")" -eq 2 ] || fail "alpha started $(line_count "$WORK/alpha.starts") times"
[ "$(log_messages | grep -cxF -- "$failed")" -eq 2 ] || fail "the broken entry was not tried on each tick"

"$BUILD/x11_probe" close "$(main_window)"
wait_exit "$TOLVANE_PID" 10 || fail "Tolvane still running after the close"
[ "$(log_messages | tail -1)" = Stopped ] || fail "last line: $(log_messages | tail -1)"
running "$(started_pid "$WORK/alpha.starts" 2)" || fail "the target ended with Tolvane"
[ ! -e "$WORK/case.starts" ] || fail "started a target whose caption was there in other case"
note "passed"
