#!/usr/bin/env bash
# The README's run command on a machine without a display: it starts a
# virtual display, Tolvane on it, and the example's xclock on the first
# check; the terminal shows the log, where the settings file is, and how to
# look at the display; Ctrl+C (SIGINT to its process group) ends all of it,
# shows "Stopped" and leaves no process behind. A second run keeps the
# settings file as it was edited, and keeps a started program's output out
# of the terminal.
#
# It runs in a folder of its own (TOLVANE_RUN_DIR): build/run-linux holds
# the user's own settings and log.
set -uo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
place=$out/place
export TOLVANE_RUN_DIR=$place
log=$place/Tolvane.log

# Every process that a run starts (Tolvane, the programs it starts, the
# virtual display) inherits this mark from it; a process that still has it
# once the run has ended was left behind. Other jobs on the machine may
# reuse the display number at once, so the display proves nothing.
mark="TOLVANE_RUN_COMMAND_TEST=$$.$RANDOM"
left_behind() {
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "$mark" &&
      echo "$pid ($(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null))"
  done
}

ok=1
fail() { echo "run command: $*"; ok=0; }

# run_once NAME: ./run until "Restarted xclock" is in the log (the first
# check comes 10 s after the start; the build comes first), then Ctrl+C.
# The terminal's text in $out/NAME. The waits end as soon as their line is
# there; their limits are for a busy machine of two cores.
run_once() {
  local name=$1 terminal=$out/$1
  rm -f "$log"
  set -m  # the run command gets a process group of its own, as in a terminal
  env -u DISPLAY "$mark" ./run >"$terminal" 2>&1 &
  local group=$!
  set +m

  for _ in $(seq 1200); do [ -s "$log" ] && break; kill -0 "$group" 2>/dev/null || break; sleep 0.1; done
  for _ in $(seq 600); do grep -q "Restarted xclock" "$log" 2>/dev/null && break; kill -0 "$group" 2>/dev/null || break; sleep 0.1; done
  local messages expected=$'Started\nLoaded Settings\nRestarting xclock\nRestarted xclock'
  messages=$(sed -E 's/^[0-9]{2}:[0-9]{2}\.[0-9]{2} -> //; s/\r$//' "$log" 2>/dev/null)
  [ "$messages" = "$expected" ] || fail "$name: log was: $messages"
  grep -q "virtual display :[0-9]" "$terminal" || fail "$name: no line about the virtual display"
  grep -q "xwd -display :[0-9]* -root" "$terminal" || fail "$name: no word on how to look at the display"
  grep -qF "Settings: $place/tolvane.ini" "$terminal" || fail "$name: the settings file's path is not shown"
  grep -q "reads them when it starts" "$terminal" || fail "$name: no word on when the settings are read"
  grep -q "Restarted xclock" "$terminal" || fail "$name: the terminal did not show the log"

  kill -INT -- "-$group" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$group" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$group" 2>/dev/null && { fail "$name: still running after Ctrl+C"; kill -KILL -- "-$group"; }
  wait "$group" 2>/dev/null

  tail -1 "$log" | grep -q -- "-> Stopped" || fail "$name: the log does not end with Stopped"
  grep -q -- "-> Stopped" "$terminal" || fail "$name: the terminal did not show Stopped"
  local left
  for _ in $(seq 50); do [ -z "$(left_behind)" ] && break; sleep 0.1; done
  left=$(left_behind)
  [ -z "$left" ] || fail "$name: left running: $left"
  pgrep -f "^$place/tolvane" >/dev/null && fail "$name: Tolvane was left running"
  [ $ok = 1 ] || sed 's/^/  | /' "$terminal"
}

# The first run of a fresh place: the example's settings.
run_once first
grep -q "(a copy of the example)" "$out/first" || fail "first: the example was not said to be copied"

# An edit: xclock started through a shell that writes to its output.
sed -i 's|^PROGRAM=xclock|PROGRAM=sh -c "echo output-of-a-started-program; exec xclock"|' "$place/tolvane.ini"
cp "$place/tolvane.ini" "$out/edited.ini"
run_once second
cmp -s "$place/tolvane.ini" "$out/edited.ini" || fail "second: the edited settings were replaced"
grep -q "(yours, kept)" "$out/second" || fail "second: the settings were not said to be kept"
grep -q "output-of-a-started-program" "$place/output.log" || fail "second: the program's output is not in output.log"
grep -q "output-of-a-started-program" "$out/second" && fail "second: the program's output reached the terminal"

if [ $ok = 1 ]; then
  echo "run command: passed"
  rm -rf "$out"
else
  echo "run command: its folder, with the virtual display's log: $place"
fi
[ $ok = 1 ]
