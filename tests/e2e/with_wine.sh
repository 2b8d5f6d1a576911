#!/usr/bin/env bash
# Runs a Windows test program under Wine on a desktop of its own (an Xvfb
# and a copy of the run's prefix, as every Windows end-to-end test has),
# for at most SECONDS, and ends both afterwards: one that makes windows
# needs a display, and none uses the user's own Wine prefix.
#   with_wine.sh BUILD_DIR STATE_DIR NAME SECONDS PROGRAM [ARGS...]
E2E_NAME=$3
source "$(dirname "$0")/lib.sh" windows "$1" "$2"
seconds=$4
fault_setup
shift 4
timeout "$seconds" wine "$@" &
pid=$!
track "$pid"
wait "$pid"
