#!/bin/bash
# Starts what the end-to-end tests of a run share: an X server on a free
# display and a fresh Wine prefix, whose server stays up until the cleanup.
#   fixture_setup.sh BINARY_DIR STATE_DIR
set -euo pipefail
HERE=$(dirname "$0")
BIN=$(realpath "$1")
mkdir -p "$2"
E2E=$(realpath "$2")

# What an interrupted earlier run may have left running.
"$HERE/fixture_cleanup.sh" "$E2E" || true
# Nothing stays up when the setup itself fails.
trap '[[ $? == 0 ]] || "$HERE/fixture_cleanup.sh" "$E2E"' EXIT

# Xvfb picks a free display number itself.
read -r number pid < <("$HERE/../../../scripts/start-xvfb" "$E2E/xvfb.log") || true
[[ -n ${pid:-} ]] || { echo "Xvfb did not start" >&2; exit 1; }
echo "$pid" >"$E2E/xvfb.pid"
display=":$number"

cat >"$E2E/env.sh" <<ENV
export DISPLAY=$display
export WINEPREFIX=$E2E/prefix
export WINEDEBUG=-all
# No installers for .NET and HTML support, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export WINEARCH=win64
export LC_ALL=C
ENV
source "$E2E/env.sh"

rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
# A persistent server, with its output in a file (it outlives every wine
# command and would hold their pipes).
wineserver -p >"$E2E/wineserver.log" 2>&1
timeout 240 wineboot -i >"$E2E/wineboot.log" 2>&1
# A program that crashes ends at once: its "debugger" exits straight away
# (without one, Wine starts its own, which can hang a test).
timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
    /d 'cmd.exe /c exit' /f >>"$E2E/wineboot.log" 2>&1
# The first start of a program in a new prefix is slow; take it here.
timeout 120 wine "$BIN/win_probe.exe" env >"$E2E/env.txt" 2>&1
cat "$E2E/env.txt"
echo "display $display, prefix $WINEPREFIX"
