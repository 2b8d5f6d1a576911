#!/usr/bin/env bash
# Settings that cannot be loaded: an unrecognised line shows the "ERROR!"
# box with the line, leading spaces and all; a missing file and a PROGRAM=
# line before any TITLE= show "Error_Load_Settings : " with what went
# wrong, in a box titled "Tolvane". Each time only the box shows, never the
# main window, the log holds "Started" alone, and dismissing the box ends
# the program with status 0. On Linux the box's text also goes to stderr,
# and a SIGTERM under a box ends the program at once, status 143.
#   settings_errors_test.sh linux BUILD_DIR | windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup

# check_box WHAT TITLE TEXT ICON [sigterm]: runs Tolvane on the settings
# in $APP and checks the one box that it shows (ICON: the Windows box's
# icon, 1 for a warning, 0 for an error).
check_box() {
  local what=$1 title=$2 text=$3 icon=$4 how=${5:-dismiss}
  note "$what"
  rm -f "$APP/Tolvane.log"
  app_start
  box_wait 60 || fail "$what: no box (stderr: $(cat "$WORK/tolvane.err"))"
  if [ "$PLATFORM" = linux ]; then
    # "Tolvane: TITLE: TEXT", the title left out when it is Tolvane.
    local said="Tolvane: $title: $text"
    [ "$title" != Tolvane ] || said="Tolvane: $text"
    poll 5 eval '[ "$(cat "$WORK/tolvane.err")" = "$said" ]' ||
      fail "$what: stderr: $(cat -A "$WORK/tolvane.err") expected: $(printf '%s' "$said" | cat -A)"
    [ "$(app_window_count)" -eq 1 ] || fail "$what: a window besides the box: $(app_window_count)"
  else
    local boxes
    boxes=$(probe boxes)
    expect "$what: boxes" "$(value boxes "$boxes")" 1
    expect "$what: box title" "$(value box0_title "$boxes")" "$title"
    expect "$what: box text" "$(value box0_text "$boxes")" "$(escaped "$text")"
    expect "$what: box icon" "$(value box0_icon "$boxes")" "$icon"
    expect "$what: Form1 visible" "$(value visible "$(probe form)")" 0
  fi
  end_under_box "$what" "$how"
  expect_log "Started"
}

settings=$(path_for_app "$APP/tolvane.ini")
make_app <<'INI'
TITLE=Fine
PROGRAM=true
  TITLE=Indented
TITLE=Never read
INI
check_box "an unrecognised line" 'ERROR!' $'Unknown line in tolvane.ini : \r\n  TITLE=Indented' 1

rm "$APP/tolvane.ini"
check_box "no settings file" Tolvane "Error_Load_Settings : File not found: $settings" 0

write_ini "PROGRAM=true" "TITLE=x"
how=dismiss
[ "$PLATFORM" = linux ] && how=sigterm
check_box "a PROGRAM= line first" Tolvane \
  "Error_Load_Settings : Subscript out of range: a PROGRAM= line comes before the first TITLE= line in $settings" 0 $how
