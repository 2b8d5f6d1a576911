#!/usr/bin/env bash
# The README's run command on a machine without a display: it starts a
# virtual display, Tolvane on it, and the example's xclock on the first
# check; the terminal shows the log; Ctrl+C (SIGINT to its process group)
# ends all of it and leaves no process behind.
set -uo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
log=build/run-linux/Tolvane.log

# Processes that still use display :N (Xvfb itself holds its socket).
on_display() {
  local n=$1 pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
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
fail() { echo "run command: $*"; ok=0; }

# Within about 20 s of Tolvane's start: Started, Loaded Settings and the
# restart of xclock (the first check comes 10 s after the start). The build
# comes first, so the clock starts when Tolvane's log does.
for _ in $(seq 1200); do [ -s "$log" ] && break; sleep 0.1; done
for _ in $(seq 250); do grep -q "Restarted xclock" "$log" 2>/dev/null && break; sleep 0.1; done
messages=$(sed -E 's/^[0-9]{2}:[0-9]{2}\.[0-9]{2} -> //; s/\r$//' "$log" 2>/dev/null)
expected=$'Started\nLoaded Settings\nRestarting xclock\nRestarted xclock'
[ "$messages" = "$expected" ] || fail "log was: $messages"
grep -q "virtual display :[0-9]" "$out/terminal" || fail "no line about the virtual display"
grep -q "Restarted xclock" "$out/terminal" || fail "the terminal did not show the log"

kill -INT -- "-$group" 2>/dev/null
for _ in $(seq 100); do kill -0 "$group" 2>/dev/null || break; sleep 0.1; done
kill -0 "$group" 2>/dev/null && { fail "still running after Ctrl+C"; kill -KILL -- "-$group"; }
wait "$group" 2>/dev/null

tail -1 "$log" | grep -q -- "-> Stopped" || fail "the log does not end with Stopped"
display=$(sed -nE 's/.*virtual display :([0-9]+).*/\1/p' "$out/terminal")
if [ -n "$display" ]; then
  for _ in $(seq 50); do [ -z "$(on_display "$display")" ] && break; sleep 0.1; done
  left=$(on_display "$display")
  [ -z "$left" ] || fail "left running on :$display: $left"
fi
pgrep -f "^$PWD/build/run-linux/tolvane" >/dev/null && fail "Tolvane was left running"

if [ $ok = 1 ]; then echo "run command: passed"; else sed 's/^/  | /' "$out/terminal"; fi
rm -rf "$out"
[ $ok = 1 ]
