#!/usr/bin/env bash
# Captions that a list widget could take for more than text: an empty
# TITLE= line, a caption that is only "@", and one of "@" formats whose
# window is there. Tolvane shows their rows and draws them again through
# two cycles (the missing ones restarted and failed, the one there left
# alone), and a close ends it with status 0. Under the sanitizers
# (linux-asan) this is the test that no row is read past its end.
#   rows_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

show_target "@C1@l present" "$WORK/present.starts"
window_wait 60 "@C1@l present" || fail "the window @C1@l present did not open"

make_app <<'INI'
TITLE=
TITLE=@C1@l present
TITLE=@
INI
app_start
app_wait_form 60 || fail "no window shown (stderr: $(cat "$WORK/tolvane.err"))"
poll "$(tick_seconds 2)" eval '[ "$(count_prefix "Restart failed @ : ")" -ge 2 ]' ||
  fail "no two cycles: $(messages | tr '\n' '|') (stderr: $(cat "$WORK/tolvane.err"))"
[ "$(count_message "Restarting @C1@l present")" -eq 0 ] || fail "the window there was restarted: $(messages | tr '\n' '|')"

forms_close || fail "could not close the window"
app_wait_exit "$APP_PID" 30 || fail "still running 30 s after the close"
expect "exit status" "$EXIT_STATUS" 0
expect "last line" "$(messages | tail -n 1)" "Stopped"
