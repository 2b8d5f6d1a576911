# Sourced by each end-to-end test:
#   source lib.sh BINARY_DIR STATE_DIR NAME
# Gives the test its own folder under the run's state folder, the Wine
# environment of the run (made by fixture_setup.sh), and helpers that start
# Tolvane and the stand-in targets, read the desktop with win_probe, and wait
# for conditions with a time-out. Whatever a test started ends with it.
set -uo pipefail
export LC_ALL=C  # texts are compared as bytes
BIN=$(realpath "$1")
E2E=$(realpath "$2")
NAME=$3
source "$E2E/env.sh" 2>/dev/null || { echo "FAIL: the Wine desktop of the run is not set up" >&2; exit 1; }
ROOT=$E2E/$NAME
rm -rf "$ROOT"
mkdir -p "$ROOT"
TARGET_EXE=$BIN/win_target.exe
TOLVANE_PIDS=()

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
note() { echo "-- $*"; }

# A fresh folder with its own copy of tolvane.exe; the helpers below work in it.
use_folder() {
    T=$ROOT/$1
    mkdir -p "$T"
    cp "$BIN/tolvane.exe" "$T/"
}

# The Windows name of a Linux path (Wine's drive Z: is /).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# tolvane.ini from the arguments, one line each, CR LF.
write_ini() { printf '%s\r\n' "$@" >"$T/tolvane.ini"; }

# A command line that starts win_target.exe, for a PROGRAM= line.
target_command() { printf '"%s" %s' "$(winpath "$TARGET_EXE")" "$*"; }

# Text as win_probe prints it: backslash, CR and LF escaped.
escaped() {
    local text=${1//\\/\\\\}
    text=${text//$'\r'/\\r}
    printf '%s' "${text//$'\n'/\\n}"
}

# Longest waits are 60 s; a probe that hangs beyond that fails the test.
probe() {
    timeout 90 wine "$BIN/win_probe.exe" "$@" >"$T/probe.out" 2>>"$T/probe.err"
    local status=$?
    cat "$T/probe.out"
    return $status
}
# value KEY READING: the value of one "key=value" line of a reading.
value() { sed -n "s/^$1=//p" <<<"$2" | head -n 1; }
expect() {  # expect WHAT ACTUAL EXPECTED
    [[ $2 == "$3" ]] || fail "$1: expected [$3], got [$2]"
}
# wait_probe SECONDS CONDITION...: see win_probe's wait.
wait_probe() {
    local seconds=$1
    shift
    probe wait "$seconds" "$@" >/dev/null || fail "waited $seconds s in vain for: $*"
}
# wait_for SECONDS WHAT COMMAND...: polls a shell command until it succeeds.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local end=$(($(date +%s) + seconds))
    until "$@"; do
        (($(date +%s) < end)) || fail "waited $seconds s in vain for $what"
        sleep 0.1
    done
}

start_tolvane() {
    wine "$T/tolvane.exe" >"$T/wine.out" 2>&1 &
    TOLVANE=$!
    TOLVANE_PIDS+=("$TOLVANE")
}
tolvane_ended() { ! kill -0 "$TOLVANE" 2>/dev/null; }
# Waits until Tolvane has ended and checks that it ended normally.
expect_tolvane_ends() {
    wait_for "$1" "Tolvane to end" tolvane_ended
    wait "$TOLVANE"
    expect "exit status of tolvane.exe" "$?" 0
}

# start_target ARGUMENTS...: a stand-in program that the test starts itself.
start_target() { wine "$TARGET_EXE" "$@" >>"$T/targets.out" 2>&1 & }
# The Windows process ids that a --starts file recorded, one per start.
start_pids() { [[ -f $1 ]] && sed -n 's/^start \([0-9]*\)\r$/\1/p' "$1"; }
start_count() { start_pids "$1" | wc -l; }
starts_are() { (($(start_count "$1") == $2)); }  # for wait_for

# The messages of Tolvane.log, one per line, after checking that every line
# reads "hh:mm.ss -> message" CR LF.
log_messages() {
    local log=$T/Tolvane.log
    [[ -f $log ]] || return 0
    if grep -qvaE $'^[0-2][0-9]:[0-5][0-9]\\.[0-5][0-9] -> .*\r$' "$log" ||
        [[ -s $log && $(tail -c 2 "$log" | od -An -tx1 | tr -d ' \n') != 0d0a ]]; then
        fail "a line of Tolvane.log is not \"hh:mm.ss -> message\" CR LF: $(od -c "$log" | head -20)"
    fi
    sed -e 's/^[0-9:.]* -> //' -e 's/\r$//' "$log"
}
# expect_lines WHAT ACTUAL LINE...: ACTUAL holds exactly these lines.
expect_lines() {
    local what=$1 actual=$2 expected
    shift 2
    expected=$(printf '%s\n' "$@")
    [[ $actual == "$expected" ]] || fail "$what: expected
$expected
got
$actual"
}
# expect_log MESSAGE...: the whole log, message by message.
expect_log() { expect_lines "Tolvane.log" "$(log_messages)" "$@"; }
log_has() { log_messages | grep -qxF -- "$1"; }
log_count() { log_messages | grep -cxF -- "$1"; }
log_count_is() { (($(log_count "$1") == $2)); }  # for wait_for
# Seconds of the day at which the first line with MESSAGE was logged.
log_second() {
    local stamp
    stamp=$(sed -n "s/^\([0-9:.]*\) -> $(sed 's/[][\.*^$/]/\\&/g' <<<"$1")\r\$/\1/p" "$T/Tolvane.log" | head -n 1)
    [[ -n $stamp ]] || fail "no \"$1\" in Tolvane.log"
    echo $((10#${stamp:0:2} * 3600 + 10#${stamp:3:2} * 60 + 10#${stamp:6:2}))
}
# seconds_between A B: B - A, across midnight too.
seconds_between() { echo $((($2 - $1 + 86400) % 86400)); }

cleanup() {
    local status=$? pid file
    # A test puts back what it changed in the shared prefix.
    declare -F test_cleanup >/dev/null && test_cleanup
    for file in "$ROOT"/*/*.starts; do
        for pid in $(start_pids "$file"); do
            wine "$BIN/win_probe.exe" kill "$pid" win_target.exe >/dev/null 2>&1
        done
    done
    for pid in "${TOLVANE_PIDS[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    # Targets the test started itself end with the wine commands that ran them.
    for pid in $(jobs -p); do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    ((status == 0)) && echo "PASS: $NAME"
}
trap cleanup EXIT
