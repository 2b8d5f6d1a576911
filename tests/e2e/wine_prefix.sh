#!/usr/bin/env bash
# Makes the Wine prefix of a run, STATE_DIR/prefix, which each Windows test
# copies (platform_windows.sh): booted, with a crash "debugger" that exits
# at once, and the first start of a program (slow in a new prefix) taken.
# Leaves nothing running: its X server and its Wine server end with it.
# Also writes STATE_DIR/env.txt, the prefix's code page and dpi.
#   wine_prefix.sh BUILD_DIR STATE_DIR
source "$(dirname "$0")/common.sh"
BUILD=$(cd "$1" && pwd)
mkdir -p "$2"
STATE=$(cd "$2" && pwd)
WORK=$STATE/prefix-setup
rm -rf "$WORK" "$STATE/prefix" "$STATE/env.txt"
mkdir -p "$WORK"
cleanup() {
  local status=$?
  stop_wineserver
  stop_xvfb
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_xvfb
wine_env "$STATE/prefix"
mkdir -p "$WINEPREFIX"
start_wineserver
make_wine_prefix
timeout 120 wine "$BUILD/win_probe.exe" env >"$STATE/env.txt" 2>"$WORK/probe.err" ||
  fail "win_probe.exe did not start: $(cat "$WORK/probe.err")"
# The registry saved before the tests copy the prefix.
stop_wineserver
cat "$STATE/env.txt"
echo "prefix $WINEPREFIX"
