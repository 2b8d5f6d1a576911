#!/usr/bin/env bash
# A cycle over many present windows restarts only the one that is missing,
# on every cycle. One process holds 100 windows, a hidden one and one
# captioned "CAFÉ ÄRGER" (code page 1252); 103 entries watch them ("Café
# Ärger" in the settings, in the same code page) and one more whose window
# closes 3 s after each start. It stands in the middle of the list, so that
# the entries after it are looked up once its row has changed, and its
# window is there at the end of one cycle and gone by the next: a cycle
# that answered from an older look at the desktop would skip its restart,
# one that took a missing look for granted would start a present program.
#   present_windows_test.sh windows BUILD_DIR STATE_DIR
source "$(dirname "$0")/lib.sh"
fault_setup
use_shipped_program  # the gaps below are of the shipped period

cycles=3
caption=$'CAF\xc9 \xc4RGER'  # CAFÉ ÄRGER in code page 1252
title=$'Caf\xe9 \xc4rger'    # Café Ärger
printf '%s' "$caption" >"$WORK/caption.txt"
wine "$BUILD/win_target.exe" --title "Present " --count 100 --hidden "Present Hidden" \
  --also-file "$(winpath "$WORK/caption.txt")" --starts "$(winpath "$WORK/holder.starts")" \
  >"$WORK/holder.out" 2>&1 &
HELPER_PIDS+=("$!")
for window in "Present 100" "Present Hidden" "@$(winpath "$WORK/caption.txt")"; do
  probe wait 60 window "$window" >/dev/null || fail "the holder's window $window did not appear"
done

present() {  # present TITLE: an entry whose program must never start
  echo "TITLE=$1"
  echo "PROGRAM=$(watched_command "$1" "$WORK/present.starts")"
}
{
  for k in $(seq 50); do present "Present $k"; done
  echo "TITLE=Present Missing"
  echo "PROGRAM=$(watched_command "Present Missing" "$WORK/missing.starts" --close-after 3000)"
  for k in $(seq 51 100); do present "Present $k"; done
  present "Present Hidden"
  present "$title"
} | make_app
app_start
app_wait_form 60 || fail "no window (stderr: $(cat "$WORK/tolvane.err"))"

poll $((10 * cycles + 60)) eval '[ "$(count_message "Restarted Present Missing")" -ge '$cycles' ]' ||
  fail "\"Present Missing\" was not restarted $cycles times: $(messages | tail -n 5)"
forms_close || fail "could not close the window"
app_wait_exit "$APP_PID" 20 || fail "still running 20 s after the close"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
[ "$(messages | tail -n 1)" = Stopped ] || fail "the log does not end with Stopped: $(messages | tail -n 3)"

[ "$(starts "$WORK/present.starts")" -eq 0 ] ||
  fail "a present window's program was started: $(messages | grep -a '^Restart' | grep -v 'Present Missing$' | head -5)"
restarting=$(count_prefix "Restarting ")
missing=$(count_message "Restarting Present Missing")
[ "$restarting" -eq "$missing" ] || fail "$restarting restarts, $missing of them of \"Present Missing\""
[ "$(starts "$WORK/missing.starts")" -eq "$missing" ] ||
  fail "$(starts "$WORK/missing.starts") starts of \"Present Missing\" for $missing \"Restarting\" lines"
# Once a tick: two restarts of it are one cycle apart (10 s), none skipped.
gaps=$(sed 's/\r$//' "$APP/Tolvane.log" | awk -v m="Restarting Present Missing" '
  substr($0, 13) == m {
    t = substr($0, 1, 2) * 3600 + substr($0, 4, 2) * 60 + substr($0, 7, 2)
    if (seen) printf "%d ", (t - last + 86400) % 86400
    last = t; seen = 1
  }')
for gap in $gaps; do
  [ "$gap" -ge 8 ] && [ "$gap" -le 12 ] || fail "restarts of \"Present Missing\" $gap s apart (gaps: $gaps)"
done
note "$missing cycles, each restarting \"Present Missing\" alone among 103 entries (gaps: $gaps)"
