#!/usr/bin/env bash
# The shipped program's Timer1: the first tick, and with it the first
# cycle, comes about 10 s after the start (the other tests run a build
# whose Timer1 ticks sooner).
#   timer1_period_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup
use_shipped_program

make_app <<INI
TITLE=Timer Target
PROGRAM=$(watched_command "Timer Target" "$WORK/timer.starts")
INI
app_start
# Limits for a busy machine of two cores, where Wine may take a minute to
# start a program: Tolvane's start, then the period, the target's start and
# its window, and time to spare (E2E_SLACK).
poll 60 log_has "Started" || fail "Tolvane did not start in 60 s (stderr: $(cat "$WORK/tolvane.err"))"
poll $(( $(tick_seconds 1) + 60 )) log_has "Restarted Timer Target" ||
  fail "no restart $(( $(tick_seconds 1) + 60 )) s after Tolvane started: $(messages)"
first_tick=$(log_seconds_between "Started" "Restarting Timer Target")
note "first tick $first_tick s after the start"
# Not before the period (the stamps are whole seconds); a timer that a busy
# machine (two cores, Wine) delivers late has come 14 s after the start,
# so the upper bound only tells the period from two of them.
[ "$first_tick" -ge 9 ] && [ "$first_tick" -le 19 ] || fail "the first tick came $first_tick s after the start, not about 10 s"
forms_close || fail "could not close the window"
app_wait_exit "$APP_PID" 30 || fail "still running 30 s after the close"
expect_log "Started" "Loaded Settings" "Restarting Timer Target" "Restarted Timer Target" "Stopped"
