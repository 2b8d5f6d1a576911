#!/usr/bin/env bash
# What stands at Tolvane.log, on Linux: a named pipe, with a reader or
# without, gives the "Error_Log : " box at once (within 6 s) naming it, and
# SIGTERM under the box ends the program. A symlink planted at the log's
# name in a folder that others can change is never written through: the
# box says who can change the folder, with the settings' words (and for a
# folder shared by design, such as /tmp, never advises to close it). A
# symlink to /dev/null turns the log off: the program runs.
#   log_kinds_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh"
[ "$PLATFORM" = linux ] || { echo "SKIP: named pipes and modes are Linux's"; exit 77; }
fault_setup

log=$APP/Tolvane.log
make_app <<'INI'
TITLE=Anything
INI
because=". The settings' PROGRAM= lines run as you, so only you and root may change them. Fix:"
# The folder that tolvane-setup makes when it is given none.
case ${XDG_DATA_HOME:-} in
  /*) own=$XDG_DATA_HOME/tolvane ;;
  *) own=${HOME:-"~"}/.local/share/tolvane ;;
esac
printf 'secret\n' >"$WORK/victim"
chmod 600 "$WORK/victim"

# check_refused WHAT TEXT: Tolvane on what stands at $log now.
check_refused() {
  local what=$1 text=$2 started waited
  note "$what"
  started=$(now_ms)
  app_start
  box_wait 60 || fail "$what: no box (stderr: $(cat "$WORK/tolvane.err"))"
  waited=$(( $(now_ms) - started ))
  [ "$waited" -le 6000 ] || fail "$what: the box came after $waited ms"
  poll 5 eval '[ "$(box_text)" = "$text" ]' || fail "$what: the box says [$(box_text)], expected [$text]"
  expect "$what: box title" "$(box_title)" Tolvane
  [ "$(app_window_count)" -eq 1 ] || fail "$what: a window besides the box"
  end_under_box "$what" sigterm
  note "$what: the box after $waited ms"
}

mkfifo "$log"
check_refused "a pipe with no reader" "Error_Log : Not a regular file: $log is a named pipe (FIFO)"
exec 7<>"$log"  # a reader (and writer) that holds the pipe open
check_refused "a pipe with a reader" "Error_Log : Not a regular file: $log is a named pipe (FIFO)"
exec 7>&-
rm -f "$log"

ln -s "$WORK/victim" "$log"
chmod 0757 "$APP"
check_refused "a link in a folder of mode 0757" \
  "Error_Log : Others can change the folder $APP: every user may write to it$because chmod go-w '$APP'"
chmod 1757 "$APP"
check_refused "a link in a folder of mode 1757, shared by design" \
  "Error_Log : Others can change the folder $APP: every user may write to it$because leave this shared folder as it is and keep Tolvane in a folder of your own, such as the one that tolvane-setup makes when it is given none: $own"
chmod 0755 "$APP"
expect "the victim" "$(cat "$WORK/victim")" secret
rm -f "$log"

note "a link to /dev/null"
ln -s /dev/null "$log"
app_start
app_wait_form 60 || fail "no window with the log turned off (stderr: $(cat "$WORK/tolvane.err"))"
kill -TERM "$APP_PID"
app_wait_exit "$APP_PID" 10 || fail "SIGTERM did not end it"
expect "exit status after SIGTERM" "$EXIT_STATUS" 0
[ -L "$log" ] || fail "the link to /dev/null was replaced"
