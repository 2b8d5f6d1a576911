#!/usr/bin/env bash
# Settings saved as UTF-8 without a byte-order mark (as Notepad saves them)
# and settings saved in the code page (1252) name the same open window,
# "Café Société": with either file it is found and never started, and its
# row reads "Café Société". The second entry, "Marker Été", has no window
# and a program that cannot start; its lines mark the end of the first
# cycle and are in the code page in the log, as the log always was.
# Each line decides for itself: in a UTF-8 file with one line in the code
# page (as another editor appends it), both lines read as they were meant.
# Saved as UTF-8 with a byte-order mark, the file's first line is unknown,
# mark and all, as it always was.
#   settings_encoding_test.sh windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

cafe=$'Caf\xc3\xa9 Soci\xc3\xa9t\xc3\xa9'   # UTF-8
marker=$'Marker \xc3\x89t\xc3\xa9'
cafe_1252=$'Caf\xe9 Soci\xe9t\xe9'
marker_1252=$'Marker \xc9t\xe9'

# The open window, its caption from a file in the code page.
printf '%s' "$cafe_1252" >"$WORK/caption.txt"
start_target --title-file "$(winpath "$WORK/caption.txt")" --starts "$(winpath "$WORK/present.starts")"
probe wait 60 window "@$(winpath "$WORK/caption.txt")" >/dev/null || fail "the window \"Café Société\" did not open"

# saved_as ENCODING CAFE MARKER: a run on settings naming the two windows
# with these bytes.
saved_as() {
  local encoding=$1 file_cafe=$2 file_marker=$3 form
  APP=$WORK/$encoding
  make_app <<INI
; watched windows
TITLE=${file_cafe}
PROGRAM=$(watched_command "Second Copy" "$WORK/$encoding-cafe.starts")
TITLE=${file_marker}
PROGRAM=C:\\No\\Such\\marker.exe
INI
  app_start "$encoding"
  app_wait_form 60 || fail "$encoding: no window (stderr: $(cat "$WORK/$encoding.err"))"
  form=$(probe --utf8 form)
  [ "$(value row0 "$form")" = "$cafe" ] || fail "$encoding: row 0 reads [$(value row0 "$form")]"
  [ "$(value row1 "$form")" = "$marker" ] || fail "$encoding: row 1 reads [$(value row1 "$form")]"

  # The first tick falls due one Timer1 period after the window was created.
  poll 40 eval '[ "$(count_prefix "Restart failed $marker_1252 : ")" -ge 1 ]' ||
    fail "$encoding: no \"Restart failed\" of the marker in the code page: $(messages | od -c | head)"
  [ "$(count_prefix "Restarting Caf")" -eq 0 ] || fail "$encoding: the open window was not found: $(messages)"
  [ ! -e "$WORK/$encoding-cafe.starts" ] || fail "$encoding: a second copy of \"Café Société\" was started"
  forms_close || fail "$encoding: could not close the window"
  app_wait_exit "$APP_PID" 20 || fail "$encoding: still running 20 s after the close"
  [ "$(messages | tail -n 1)" = Stopped ] || fail "$encoding: the log does not end with Stopped"
}
saved_as utf-8 "$cafe" "$marker"
saved_as cp1252 "$cafe_1252" "$marker_1252"
saved_as mixed "$cafe" "$marker_1252"

APP=$WORK/utf-8-bom
{ printf '\xef\xbb\xbf'; printf 'TITLE=%s\n' "$cafe"; } | make_app
app_start bom
box_wait 60 || fail "bom: no box (stderr: $(cat "$WORK/bom.err"))"
[ "$(box_title)" = "ERROR!" ] || fail "bom: box title [$(box_title)]"
expected=$'Unknown line in tolvane.ini : \r\n\xef\xbb\xbfTITLE='"$cafe"
[ "$(box_text)" = "$expected" ] || fail "bom: box text [$(box_text | od -c | head -5)]"
box_dismiss || fail "bom: could not dismiss the box"
app_wait_exit "$APP_PID" 20 || fail "bom: still running 20 s after the box was dismissed"
