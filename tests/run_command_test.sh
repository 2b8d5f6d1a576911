#!/usr/bin/env bash
# The README's run command on a machine without a display: it starts a
# virtual display, Tolvane on it, and the example's xclock on the first
# check; the terminal shows the log; Ctrl+C (SIGINT to its process group)
# ends all of it and leaves no process behind.
cd "$(dirname "$0")/.."
source tests/e2e/common.sh
out=$(mktemp -d)
log=build/run-linux/Tolvane.log

# Processes started since this test that still use display :N (Xvfb itself
# holds its socket); older ones with that DISPLAY are someone else's.
# (The start time, in ticks since boot, is field 22 of stat: the 20th after
# the name in parentheses, which may hold spaces.)
started_at() { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{print $20}'; }
since=$(started_at $$)
on_display() {
  local n=$1 pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(started_at "$pid")" -ge "$since" ] 2>/dev/null || continue
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "DISPLAY=:$n" && echo "$pid"
  done
  [ -e "/tmp/.X11-unix/X$n" ] && echo "socket"
}
rm -f "$log"

set -m  # the run command gets a process group of its own, as in a terminal
env -u DISPLAY ./run >"$out/terminal" 2>&1 &
group=$!
set +m

ok=1
# A failure here is noted and the run command still ended below.
fail() { echo "run command: $*"; ok=0; }

# Within about 20 s of Tolvane's start: Started, Loaded Settings and the
# restart of xclock (the first check comes 10 s after the start). The build
# comes first, so the clock starts when Tolvane's log does.
poll 120 test -s "$log"
poll 25 eval 'messages "$log" | grep -qxF "Restarted xclock"'
expected=$'Started\nLoaded Settings\nRestarting xclock\nRestarted xclock'
[ "$(messages "$log")" = "$expected" ] || fail "log was: $(messages "$log")"
grep -q "virtual display :[0-9]" "$out/terminal" || fail "no line about the virtual display"
grep -q "Restarted xclock" "$out/terminal" || fail "the terminal did not show the log"

kill -INT -- "-$group" 2>/dev/null
poll 10 eval "! alive $group" || { fail "still running after Ctrl+C"; kill -KILL -- "-$group"; }
wait "$group" 2>/dev/null

tail -1 "$log" | grep -q -- "-> Stopped" || fail "the log does not end with Stopped"
display=$(sed -nE 's/.*virtual display :([0-9]+).*/\1/p' "$out/terminal")
if [ -n "$display" ]; then
  poll 5 eval '[ -z "$(on_display "$display")" ]'
  left=$(on_display "$display")
  [ -z "$left" ] || fail "left running on :$display: $left"
fi
pgrep -f "^$PWD/build/run-linux/tolvane" >/dev/null && fail "Tolvane was left running"

if [ $ok = 1 ]; then echo "run command: passed"; else sed 's/^/  | /' "$out/terminal"; fi
rm -rf "$out"
[ $ok = 1 ]
