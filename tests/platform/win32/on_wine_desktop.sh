#!/bin/bash
# Runs a Windows test program on the Wine desktop of the end-to-end run
# (the X server and prefix that tests/e2e/win32/fixture_setup.sh made in
# STATE_DIR): one that makes windows needs a display.
#   on_wine_desktop.sh STATE_DIR PROGRAM [ARGUMENTS...]
set -uo pipefail
state=$1
shift
source "$state/env.sh" 2>/dev/null || { echo "FAIL: the Wine desktop of the run is not set up" >&2; exit 1; }
exec timeout 100 wine "$@"
