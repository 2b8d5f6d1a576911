#!/bin/bash
# Prints figures of tolvane.exe under Wine; not a test. Needs the run's
# desktop, so start it around this script:
#   tests/e2e/win32/fixture_setup.sh build/windows build/windows/e2e
#   tests/e2e/win32/measure.sh build/windows build/windows/e2e measure
#   tests/e2e/win32/fixture_cleanup.sh build/windows/e2e
# The times run from the start of the wine command to the moment a probe,
# polling every 10 ms, sees the window visible; they include the probe's
# own exit.
source "$(dirname "$0")/lib.sh"
runs=${RUNS:-10}

# ms_to_shown: starts Tolvane in $T, prints the time until its window is
# shown, closes it.
ms_to_shown() {
    local started
    started=$(date +%s%N)
    start_tolvane
    wait_probe 120 visible
    echo $((($(date +%s%N) - started) / 1000000))
    probe close >/dev/null
    expect_tolvane_ends 60 >&2
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

use_folder small
write_ini "TITLE=Line Monitor - Station 1" "TITLE=Queue Console" "TITLE=Queue Console"
ms_to_shown >/dev/null  # the first start of this copy
times=$(for _ in $(seq "$runs"); do ms_to_shown; done)
echo "start to shown, 3 rows, warm: median $(median <<<"$times") ms of $runs (all: $(echo $times))"

use_folder large
awk 'BEGIN { for (i = 1; i <= 32767; i++) printf "TITLE=Watched window %05d\r\n", i }' >"$T/tolvane.ini"
times=$(for _ in 1 2 3; do ms_to_shown; done)
echo "start to shown, 32767 rows: median $(median <<<"$times") ms of 3 (all: $(echo $times))"
start_tolvane
wait_probe 120 visible
form=$(probe form)
echo "rows shown: $(value rows "$form"), last: $(value row32766 "$form")"
probe close >/dev/null
expect_tolvane_ends 60

ls -l "$BIN/tolvane.exe" | awk '{ print "tolvane.exe: " $5 " bytes" }'
