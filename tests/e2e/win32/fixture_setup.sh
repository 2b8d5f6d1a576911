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

display=
for n in $(seq 90 189); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$E2E/xvfb.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
        [[ -e /tmp/.X11-unix/X$n ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null && [[ -e /tmp/.X11-unix/X$n ]]; then
        echo "$pid" >"$E2E/xvfb.pid"
        display=":$n"
        break
    fi
    # Another server took that display first; try the next one.
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
[[ -n $display ]] || { echo "no free X display" >&2; exit 1; }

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
# The first start of a program in a new prefix is slow; take it here.
timeout 120 wine "$BIN/win_probe.exe" env >"$E2E/env.txt" 2>&1
cat "$E2E/env.txt"
echo "display $display, prefix $WINEPREFIX"
