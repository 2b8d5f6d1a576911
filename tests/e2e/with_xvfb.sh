#!/usr/bin/env bash
# Runs a test program on a display of its own, with a window manager or
# without, and ends both afterwards.
#   with_xvfb.sh BUILD_DIR NAME WM PROGRAM [ARGS...]
# The program finds the build folder, its work folder and the manager's
# name in TOLVANE_TEST_BUILD, TOLVANE_TEST_WORK and TOLVANE_TEST_WM.
E2E_NAME=$2
E2E_WM=$3
source "$(dirname "$0")/lib.sh" linux "$1"
fault_setup
shift 3
# The test program's own leaks are looked for, under the sanitizers.
ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=1 \
  TOLVANE_TEST_BUILD=$BUILD TOLVANE_TEST_WORK=$WORK TOLVANE_TEST_WM=$WM "$@" &
pid=$!
track "$pid"
wait "$pid"
