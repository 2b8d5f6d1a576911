#!/usr/bin/env bash
# Makes the Wine prefix of a run, STATE_DIR/prefix, which each Windows test
# copies (platform_windows.sh): booted, with a crash "debugger" that exits
# at once, and the first start of a program (slow in a new prefix) taken.
# Leaves nothing running: its X server and its Wine server end with it.
# Also writes STATE_DIR/env.txt, the prefix's code page and dpi.
#   wine_prefix.sh BUILD_DIR STATE_DIR
set -uo pipefail
export LC_ALL=C
BUILD=$(cd "$1" && pwd)
mkdir -p "$2"
STATE=$(cd "$2" && pwd)
WORK=$STATE/prefix-setup
rm -rf "$WORK" "$STATE/prefix" "$STATE/env.txt"
mkdir -p "$WORK"
export WINEPREFIX=$STATE/prefix WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

read -r number xvfb < <("$(dirname "$0")/../../scripts/start-xvfb" "$WORK/xvfb.log") ||
  { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number
cleanup() {
  wineserver -k >/dev/null 2>&1
  timeout 30 wineserver -w >/dev/null 2>&1
  kill "$xvfb" 2>/dev/null
}
trap cleanup EXIT

mkdir -p "$WINEPREFIX"
wineserver -p >"$WORK/wineserver.log" 2>&1
timeout 240 wineboot -i >"$WORK/wineboot.log" 2>&1 || { cat "$WORK/wineboot.log"; exit 1; }
# A program that crashes ends at once: its "debugger" exits straight away
# (without one, Wine starts its own, which can hang a test).
timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
  /d 'cmd.exe /c exit' /f >>"$WORK/wineboot.log" 2>&1 || { cat "$WORK/wineboot.log"; exit 1; }
timeout 120 wine "$BUILD/win_probe.exe" env >"$STATE/env.txt" 2>"$WORK/probe.err" ||
  { cat "$WORK/probe.err"; exit 1; }
# Its registry saved before the copies are made.
wineserver -k
timeout 30 wineserver -w
cat "$STATE/env.txt"
echo "prefix $WINEPREFIX"
