#!/usr/bin/env bash
# Tolvane's GNOME window list with an owner of the extension's bus name
# that does not list its windows (a stand-in on a private session bus, on
# a Wayland desktop without a list of its own; weston, named GNOME by
# XDG_CURRENT_DESKTOP):
#   - an owner whose first List fails and whose next one answers: asked
#     again at a tick, and then the missing X11 window's program is
#     restarted, and those of the windows that it lists and signals (in
#     the extension's earlier form, without its X11 field) are not; the
#     failure and the listing are said once each;
#   - an owner whose List always fails: asked again at each tick, said
#     once, and nothing is started meanwhile;
#   - an owner that never answers: asked once, however many ticks pass.
#   gnome_list_retry_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh" "$@"
source "$FAULTS/wayland.sh"
wayland_setup xvfb
use_quick_program
start_weston
export XDG_CURRENT_DESKTOP=GNOME

bus=$WORK/session-bus
dbus-daemon --session --address="unix:path=$bus" --nofork --nopidfile >"$WORK/session-bus.log" 2>&1 &
HELPER_PIDS+=($!)
poll 10 test -S "$bus" || fail "the session bus did not start (see $WORK/session-bus.log)"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$bus

# owner LABEL ANSWER...: the stand-in, its calls in $WORK/LABEL.calls.
owner() {
  local label=$1
  shift
  /usr/bin/python3 "$FAULTS/fake_window_titles.py" "$WORK/$label.calls" "$@" >"$WORK/$label.owner" 2>&1 &
  OWNER_PID=$!
  HELPER_PIDS+=("$OWNER_PID")
  poll 10 grep -q owned "$WORK/$label.owner" || fail "the stand-in did not own the name: $(cat "$WORK/$label.owner")"
}
calls() { grep -c . "$WORK/$1.calls" 2>/dev/null || echo 0; }
said() { grep -a '^Tolvane: ' "$WORK/$1.err"; }
# run LABEL: Tolvane watching a window that is missing and the two that
# the stand-in shows once it lists, in a folder of its own.
run() {
  APP=$WORK/$1
  make_app <<END
TITLE=X11 Target
PROGRAM=$(watched_command "X11 Target" "$WORK/$1.starts")
TITLE=Listed Window
PROGRAM=$(watched_command "Listed Window" "$WORK/$1-listed.starts")
TITLE=Signalled Window
PROGRAM=$(watched_command "Signalled Window" "$WORK/$1-signalled.starts")
END
  app_start_loaded "$1"
}
stop() {
  kill "$APP_PID" "$OWNER_PID"
  app_wait_exit "$APP_PID" 10 || fail "$1: Tolvane did not end on SIGTERM"
}

owner retried fail list
run retried
poll "$(tick_seconds 2)" eval '[ "$(count_message "Restarted X11 Target")" -eq 1 ]' ||
  fail "not restarted once the List asked again answered: $(messages | tr '\n' '|') (calls: $(calls retried);" \
    "stderr: $(cat "$WORK/retried.err"))"
sleep $(( (2 * TIMER1_MS + 999) / 1000 ))  # two more ticks
[ "$(count_prefix Restarting)" -eq 1 ] || fail "restarted what the stand-in shows: $(messages | tr '\n' '|')"
[ "$(calls retried)" -eq 2 ] || fail "List was called $(calls retried) times, not twice"
[ "$(said retried | grep -c 'did not list its windows')" -eq 1 ] || fail "the failure: $(said retried)"
[ "$(said retried | grep -c 'has listed its windows now')" -eq 1 ] || fail "the listing: $(said retried)"
note "a failed List asked again: $(said retried | tr '\n' '|')"
stop retried

# unlisted LABEL ANSWER: five ticks with an owner that answers List so
# (each tick may ask again); nothing is started meanwhile.
unlisted() {
  owner "$1" "$2"
  run "$1"
  sleep $(( (5 * TIMER1_MS + 999) / 1000 ))
  [ "$(count_prefix Restarting)" -eq 0 ] || fail "$1: started while the extension lists nothing: $(messages | tr '\n' '|')"
}

unlisted failing fail
[ "$(calls failing)" -ge 3 ] || fail "List was not asked again at each tick: $(calls failing) calls"
[ "$(said failing | wc -l)" -eq 1 ] || fail "not said once: $(said failing)"
note "a List that always fails: $(calls failing) calls, said once"
stop failing

unlisted held hold
[ "$(calls held)" -eq 1 ] || fail "asked again while its List was pending: $(calls held) calls"
stop held
