#!/usr/bin/env bash
# Runs a Windows test program under Wine on a desktop of its own (an Xvfb
# and a copy of the run's prefix, as every Windows end-to-end test has),
# and ends both afterwards: one that makes windows needs a display.
#   with_wine.sh BUILD_DIR STATE_DIR NAME PROGRAM [ARGS...]
E2E_NAME=$3
source "$(dirname "$0")/lib.sh" windows "$1" "$2"
fault_setup
shift 3
timeout 100 wine "$@" &
pid=$!
track "$pid"
wait "$pid"
