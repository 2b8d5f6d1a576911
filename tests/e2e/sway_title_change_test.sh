#!/usr/bin/env bash
# On sway, a window whose title changes into the watched caption ends a
# wait: the started foot opens titled "Old Title", and 8 s later its shell
# sets the title "New Title" with an escape sequence (time for a busy
# machine to show the window first). The old title does not end the wait;
# the new one does, and no second copy is started.
#   sway_title_change_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh" "$@"
source "$FAULTS/wayland.sh"
wayland_setup
start_sway

make_app <<END
TITLE=New Title
PROGRAM=foot --log-level=warning --title "Old Title" sh -c 'echo started \$PPID >>$(quoted_path "$WORK/foot.starts"); sleep 8; printf "\\033]2;New Title\\007"; exec sleep 3600'
END
app_start
poll 40 eval '[ "$(count_message "Restarting New Title")" -ge 1 ]' ||
  fail "not started: $(messages | tr '\n' '|') (stderr: $(cat "$WORK/tolvane.err"))"
poll 20 eval '[ "$(sway_count "Old Title")" -eq 1 ]' || fail "no window titled Old Title: $(sway_titles | tr '\n' '|')"
sleep 1  # time for a wait that took the old title to end
[ "$(count_message "Restarted New Title")" -eq 0 ] || fail "the wait ended on the old title"
[ "$(sway_count "Old Title")" -eq 1 ] || fail "the title changed before the log was read: $(sway_titles | tr '\n' '|')"
poll 20 eval '[ "$(sway_count "New Title")" -eq 1 ]' || fail "the title did not change: $(sway_titles | tr '\n' '|')"
poll 10 eval '[ "$(count_message "Restarted New Title")" -eq 1 ]' ||
  fail "the wait did not end on the new title: $(messages | tr '\n' '|')"
sleep 11
[ "$(starts "$WORK/foot.starts")" -eq 1 ] || fail "$(starts "$WORK/foot.starts") starts of foot"
[ "$(count_message "Restarting New Title")" -eq 1 ] || fail "restarted again: $(messages | tr '\n' '|')"
