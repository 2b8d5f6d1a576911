#!/usr/bin/env bash
# Under Wine a settings file saved in the system code page (1252 here) is
# read in it: "Café" from the file is the row's text (read back in the code
# page, the same bytes) and finds the window whose caption is those bytes.
#   code_page_test.sh windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup
[ "$(value acp "$(cat "$STATE/env.txt")")" = 1252 ] || fail "the prefix's code page is not 1252"
cafe=$'Caf\xe9'

printf '%s' "$cafe" >"$WORK/caption.txt"
start_target --title-file "$(winpath "$WORK/caption.txt")" --starts "$(winpath "$WORK/present.starts")"
wait_probe 60 window "@$(winpath "$WORK/caption.txt")"
# The second entry marks the end of a cycle: it cannot start, and says so.
make_app </dev/null
write_ini "TITLE=$cafe" \
  "PROGRAM=$(watched_command x "$WORK/cafe.starts")" \
  "TITLE=Marker" \
  'PROGRAM=C:\No\Such\marker.exe'
app_start
app_wait_form 60 || fail "no window: $(cat "$WORK/tolvane.err")"
form=$(probe form)
expect "row 0" "$(value row0 "$form")" "$cafe"
expect "row 1" "$(value row1 "$form")" "Marker"

poll "$(tick_seconds 1)" log_has "Restarting Marker" || fail "no cycle: $(messages)"
log_has "Restarting $cafe" && fail "the window \"Café\" was not found"
[ ! -e "$WORK/cafe.starts" ] || fail "the program of \"Café\" was started"

forms_close || fail "could not close Form1"
app_wait_exit "$APP_PID" 30 || fail "still running 30 s after the close"
