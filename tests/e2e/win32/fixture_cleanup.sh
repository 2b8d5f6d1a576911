#!/bin/bash
# Ends what fixture_setup.sh started: the prefix's Wine server (with every
# program still running in it) and the X server, each by its own id.
#   fixture_cleanup.sh STATE_DIR
E2E=$1
status=0
if [[ -f $E2E/env.sh ]]; then
    source "$E2E/env.sh"
    if [[ -d $WINEPREFIX ]]; then
        wineserver -k >/dev/null 2>&1
        timeout 30 wineserver -w >/dev/null 2>&1 || status=1
    fi
fi
if [[ -f $E2E/xvfb.pid ]]; then
    pid=$(cat "$E2E/xvfb.pid")
    if [[ $(cat "/proc/$pid/comm" 2>/dev/null) == Xvfb ]]; then
        kill "$pid"
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; status=1; }
    fi
    rm -f "$E2E/xvfb.pid"
fi
rm -f "$E2E/env.sh"
exit $status
