#!/usr/bin/env bash
# The README's run command on a machine without a display, for both
# versions: it starts a virtual display with a window manager, Tolvane on
# it, and the example's clock on the first check, where it leaves
# Tolvane's window in view; the terminal shows the log, where the settings
# file is, and a command to look at the display that works; Ctrl+C
# (SIGINT to its process group) ends all of it, shows "Stopped" (under
# Wine too, where Tolvane is closed as a user closes it) and leaves no
# process and, of Wine, no server folder behind. A second run says whether
# the settings file is still the example's or the user's, keeps it as it
# was edited, and keeps a started program's output out of the terminal.
#
# It runs in folders of its own (TOLVANE_RUN_DIR): build/run-PLATFORM
# holds the user's own settings and log.
set -uo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)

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

# What a failed run left is ended all the same, by the ids that carry the
# mark, Wine's programs with their prefix's server.
end_left_behind() {
  [ ! -d "$place/prefix" ] || WINEPREFIX=$place/prefix wineserver -k 2>/dev/null
  local pid
  for pid in $(left_behind | cut -d ' ' -f 1); do kill "$pid" 2>/dev/null; done
}

ok=1
fail() { echo "run command: $*"; ok=0; }

# overlap WINDOW WINDOW: true when the two windows named so share pixels.
overlap() {
  local a b
  a=($(window_box "$1")) && b=($(window_box "$2")) || return 1
  [ $((a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3])) = 1 ]
}
# window_box NAME: "X Y WIDTH HEIGHT" of the window of that name.
window_box() {
  xwininfo -name "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {if (w == "") exit 1; print x, y, w, h}'
}


# run_once NAME linux|windows: ./run until "Restarted" is in the log (the
# first check comes 10 s after the start; the build and, the first time
# under Wine, the prefix come first), then Ctrl+C. The terminal's text in
# $out/NAME. The waits end as soon as their line is there; their limits
# are for a busy machine of two cores.
run_once() {
  local name=$1 platform=$2 terminal=$out/$1 caption=xclock option=""
  [ "$platform" = linux ] || { caption=Clock; option=--windows; }
  place=$out/place-$platform
  log=$place/Tolvane.log
  rm -f "$log"
  set -m  # the run command gets a process group of its own, as in a terminal
  env -u DISPLAY "$mark" TOLVANE_RUN_DIR="$place" ./run $option >"$terminal" 2>&1 &
  local group=$!
  set +m

  for _ in $(seq 3000); do [ -s "$log" ] && break; kill -0 "$group" 2>/dev/null || break; sleep 0.1; done
  for _ in $(seq 600); do grep -q "Restarted $caption" "$log" 2>/dev/null && break; kill -0 "$group" 2>/dev/null || break; sleep 0.1; done
  local messages expected="Started
Loaded Settings
Restarting $caption
Restarted $caption"
  messages=$(sed -E 's/^[0-9]{2}:[0-9]{2}\.[0-9]{2} -> //; s/\r$//' "$log" 2>/dev/null)
  [ "$messages" = "$expected" ] || fail "$name: log was: $messages"
  grep -q "virtual display :[0-9]" "$terminal" || fail "$name: no line about the virtual display"
  grep -qF "Settings: $place/tolvane.ini" "$terminal" || fail "$name: the settings file's path is not shown"
  grep -q "reads them when it starts" "$terminal" || fail "$name: no word on when the settings are read"
  grep -q "Restarted $caption" "$terminal" || fail "$name: the terminal did not show the log"
  local look
  look=$(sed -n 's/^To look at it: //p' "$terminal")
  [ -n "$look" ] || fail "$name: no word on how to look at the display"
  (cd "$out" && rm -f screen.png && eval "$look" && [ "$(head -c 4 screen.png | od -An -c | tr -d ' ')" = 211PNG ]) ||
    fail "$name: the command to look at the display did not make a picture: $look"
  local windows
  windows=$(export DISPLAY=$(sed -n 's/.*virtual display \(:[0-9]*\).*/\1/p' "$terminal")
    echo "$caption $(window_box "$caption"), Tolvane $(window_box Tolvane)"
    window_box "$caption" >/dev/null && window_box Tolvane >/dev/null && ! overlap "$caption" Tolvane) ||
    fail "$name: the windows overlap, or one is missing: $windows"

  # Under Wine the close starts a program in the prefix and the end waits
  # for the prefix's server: up to 3 minutes on a busy machine of two cores.
  kill -INT -- "-$group" 2>/dev/null
  for _ in $(seq 1800); do kill -0 "$group" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$group" 2>/dev/null && { fail "$name: still running after Ctrl+C"; kill -KILL -- "-$group"; }
  wait "$group" 2>/dev/null

  tail -1 "$log" | grep -q -- "-> Stopped" || fail "$name: the log does not end with Stopped"
  grep -q -- "-> Stopped" "$terminal" || fail "$name: the terminal did not show Stopped"
  local left
  # What ends with the display (the clock, the window manager) goes soon
  # after it; up to 30 s on a busy machine of two cores.
  for _ in $(seq 300); do [ -z "$(left_behind)" ] && break; sleep 0.1; done
  left=$(left_behind)
  [ -z "$left" ] || { fail "$name: left running: $left"; end_left_behind; }
  pgrep -f "^$place/tolvane" >/dev/null && fail "$name: Tolvane was left running"
  [ ! -d "$place/prefix" ] || [ -z "$(scripts/wine-server-folders "$place/prefix")" ] ||
    fail "$name: left Wine's server folder: $(scripts/wine-server-folders "$place/prefix")"
  [ $ok = 1 ] || sed 's/^/  | /' "$terminal"
}

# said NAME TEXT: the run NAME said so of its settings file.
said() { grep -qF "tolvane.ini ($2)" "$out/$1" || fail "$1: not said: ($2)"; }

# The first run of a fresh place: the example's settings; the second, of
# that copy untouched.
run_once first linux
said first "a copy of the example"
run_once second linux
said second "the example, as copied"

# An edit: xclock started through a shell that writes to its output.
sed -i 's|^PROGRAM=xclock|PROGRAM=sh -c "echo output-of-a-started-program; exec xclock"|' "$place/tolvane.ini"
cp "$place/tolvane.ini" "$out/edited.ini"
run_once edited linux
cmp -s "$place/tolvane.ini" "$out/edited.ini" || fail "edited: the edited settings were replaced"
said edited "yours, kept"
grep -q "output-of-a-started-program" "$place/output.log" || fail "edited: the program's output is not in output.log"
grep -q "output-of-a-started-program" "$out/edited" && fail "edited: the program's output reached the terminal"

# Under Wine, in a prefix that the run makes.
run_once windows windows
said windows "a copy of the example"

if [ $ok = 1 ]; then
  echo "run command: passed"
  rm -rf "$out"
else
  echo "run command: its folders, with the virtual display's log: $out"
fi
[ $ok = 1 ]
