#!/usr/bin/env bash
# A program that Tolvane starts inherits nothing of Tolvane's open files.
# Tolvane itself is started holding an inheritable file, "marker.txt" (on
# Linux a descriptor 5 left open by its parent; under Wine an inheritable
# handle from a launcher that starts it with inheritance on), so a careless
# start would pass that file on. First a control: the same kind of child,
# started with inheritance on, does show the marker, so the check can see
# a leak. Then the child that Tolvane's first tick starts:
#   Linux: /proc/<child>/fd holds 0, 1 and 2 only; 0 is /dev/null; 1 and 2
#     are Tolvane's own standard output and error; it runs in a session of
#     its own, Tolvane its parent.
#   Windows: no handle of the child names the marker, the log or the
#     settings, and none but its standard handles is marked inheritable.
#   no_inherit_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

marker=$WORK/marker.txt
echo "held by Tolvane from its start" >"$marker"

if [ "$PLATFORM" = linux ]; then
  # The child (recorded_shell) sleeps without a window; what it holds is
  # what it was started with.
  fd_list() { ls /proc/"$1"/fd | sort -n | tr '\n' ' '; }

  (exec 5<"$marker"; exec /bin/sh -c "echo started \$\$ >>'$WORK/control.starts'; exec sleep 300") &
  HELPER_PIDS+=("$!")
  poll 10 eval '[ "$(starts "$WORK/control.starts")" -eq 1 ]' || fail "the control child did not start"
  control=$(starts_pids "$WORK/control.starts")
  [ "$(readlink "/proc/$control/fd/5")" = "$marker" ] ||
    fail "control: a child started with descriptor 5 open does not show it: $(fd_list "$control")"

  make_app <<INI
TITLE=Fault Child Without Window
PROGRAM=$(recorded_shell "$WORK/child.starts")
INI
  FAULT_MARKER=$marker app_start
  app_wait_form 30 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"
  [ "$(readlink "/proc/$APP_PID/fd/5")" = "$marker" ] || fail "Tolvane does not hold the marker: $(fd_list "$APP_PID")"
  poll "$(tick_seconds 1)" eval '[ "$(starts "$WORK/child.starts")" -eq 1 ]' || fail "the first tick did not start the child"
  pid=$(starts_pids "$WORK/child.starts")
  poll 5 eval '[ "$(readlink /proc/'"$pid"'/exe)" = "$(readlink -f /bin/sleep)" ]' || fail "the child did not become sleep"
  note "Tolvane holds: $(for fd in $(fd_list "$APP_PID"); do printf '%s=%s ' "$fd" "$(readlink "/proc/$APP_PID/fd/$fd")"; done)"
  note "the child holds: $(for fd in $(fd_list "$pid"); do printf '%s=%s ' "$fd" "$(readlink "/proc/$pid/fd/$fd")"; done)"
  [ "$(fd_list "$pid")" = "0 1 2 " ] || fail "the child holds more than 0, 1 and 2: $(fd_list "$pid")"
  [ "$(readlink "/proc/$pid/fd/0")" = /dev/null ] || fail "the child's stdin is $(readlink "/proc/$pid/fd/0")"
  [ "$(readlink "/proc/$pid/fd/1")" = "$(readlink "/proc/$APP_PID/fd/1")" ] || fail "the child's stdout is not Tolvane's"
  [ "$(readlink "/proc/$pid/fd/2")" = "$(readlink "/proc/$APP_PID/fd/2")" ] || fail "the child's stderr is not Tolvane's"
  # In a session of its own, Tolvane its parent.
  read -r _ _ _ ppid _ sid _ <"/proc/$pid/stat"
  [ "$ppid" = "$APP_PID" ] || fail "the child's parent is $ppid, not Tolvane ($APP_PID)"
  [ "$sid" = "$pid" ] || fail "the child's session is $sid, not its own"
else
  child_exe=$(winpath "$BUILD/fault_win_child.exe")
  # report_pid REPORT: the child's Windows pid, also kept for the cleanup.
  wait_report() {
    poll 60 grep -qs '^pid ' "$1" || fail "no report from the child in $1"
    sed -n 's/^pid \([0-9]*\)\r$/start \1\r/p' "$1" >"$1.starts"
  }
  # The handles of a report that name the marker, the log or the
  # settings, or that are marked inheritable, beyond the standard handles
  # that Wine gives every process (on the starter's Linux stdout and
  # stderr, as on Linux).
  leaks() {
    local std
    std=$(tr -d '\r' <"$1" | sed -n 's/^std in=\(0x[0-9a-f]*\) out=\(0x[0-9a-f]*\) err=\(0x[0-9a-f]*\)$/\1|\2|\3/p')
    tr -d '\r' <"$1" | grep -aiE "name=.*(marker\.txt|tolvane\.log|tolvane\.ini)|inherit=1" |
      grep -avE "^handle ($std) inherit=1 type=(char|disk|pipe) name=$"
  }

  wine "$BUILD/fault_win_probe.exe" launch "$(winpath "$marker")" "$child_exe" "$(winpath "$WORK/control.report")" \
    "Fault Control Child" >"$WORK/control.out" 2>"$WORK/control.err" &
  HELPER_PIDS+=("$!")
  wait_report "$WORK/control.report"
  handle=$(sed -n 's/^marker=\(0x[0-9a-f]*\) .*/\1/p' "$WORK/control.out")
  note "control: the marker is handle $handle; the child shows: $(grep -a "^handle $handle " "$WORK/control.report" | tr -d '\r')"
  grep -aqiE "^handle $handle inherit=1 type=disk name=.*marker\.txt" "$WORK/control.report" ||
    fail "control: a child started with inheritance on does not show the marker: $(tr -d '\r' <"$WORK/control.report")"

  make_app <<INI
TITLE=Fault Child
PROGRAM="$child_exe" "$(winpath "$WORK/child.report")" "Fault Child"
INI
  FAULT_MARKER=$marker app_start
  app_wait_form 60 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"
  wait_report "$WORK/child.report"
  poll 30 eval '[ "$(count_message "Restarted Fault Child")" -eq 1 ]' || fail "no \"Restarted Fault Child\": $(messages)"
  note "the child holds $(grep -ac '^handle ' "$WORK/child.report") handles; $(grep -a '^std ' "$WORK/child.report" | tr -d '\r')"
  ! leaks "$WORK/child.report" >"$WORK/leaks.txt" || fail "the child inherited: $(cat "$WORK/leaks.txt")"
fi
forms_close || fail "could not close the window"
app_wait_exit "$APP_PID" 20 || fail "still running 20 s after the close"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
