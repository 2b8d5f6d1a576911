#!/usr/bin/env bash
# On GNOME Shell 43 headless without Tolvane's extension:
#   - Tolvane says once, on stderr and in its notice window, that the
#     extension is not installed and to run tolvane-setup; it keeps running
#     and starts nothing it cannot see on X11 (a missing window's program
#     stays unstarted: the window could be open as a native one);
#   - with the extension's files in place but not loaded (before the
#     log-out), a second copy says it is installed and to log out and in.
#   gnome_notice_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh" "$@"
source "$FAULTS/wayland.sh"
source "$FAULTS/gnome.sh"
gnome_private_mounts "$@"
gnome_setup
start_gnome true

APP=$GNOME_FILES/app
mkdir -p "$APP"
cp "$APP_SOURCE" "$APP/$EXE"
touch "$GNOME_FILES/missing.starts"
ln -s "$GNOME_FILES/missing.starts" "$WORK/missing.starts"
write_ini "TITLE=Missing Window" \
  "PROGRAM=sh -c 'echo started \$\$ >>$GNOME_FILES/missing.starts; exec xclock -title \"Missing Window\"'"
chown -R $DESKTOP_UID:$DESKTOP_GID "$APP" "$GNOME_FILES/missing.starts"

notice() { as_gnome_user xdotool search --name '^Tolvane: Wayland$' 2>/dev/null | head -n 1; }

gnome_tolvane missing
poll 10 eval '[ -n "$(notice)" ]' || fail "no notice window (stderr: $(cat "$WORK/missing.err"))"
said=$(grep -a '^Tolvane: ' "$WORK/missing.err")
[ "$(wc -l <<<"$said")" -eq 1 ] || fail "said more than one thing: $said"
grep -q "window-titles@tolvane), and it is not installed" <<<"$said" || fail "not the missing extension: $said"
grep -q "Run tolvane-setup" "$WORK/missing.err" || fail "the notice does not name tolvane-setup: $(cat "$WORK/missing.err")"
sleep 12
alive "$APP_PID" || fail "Tolvane ended after the notice"
[ "$(count_prefix "Restarting")" -eq 0 ] || fail "started without seeing native windows: $(messages | tr '\n' '|')"
[ "$(starts "$GNOME_FILES/missing.starts")" -eq 0 ] || fail "the missing window's program was started"
note "without the extension: $said; nothing started over a tick"
kill "$APP_PID"
app_wait_exit "$APP_PID" 10 || fail "Tolvane did not end on SIGTERM"

# In place, but GNOME Shell read its extensions before it came.
extensions=$GNOME_HOME/.local/share/gnome-shell/extensions
mkdir -p "$extensions"
cp -r "$BUILD/gnome-shell/gnome-42/window-titles@tolvane" "$extensions/"
chown -R $DESKTOP_UID:$DESKTOP_GID "$GNOME_HOME/.local"
rm -f "$APP/Tolvane.log"
gnome_tolvane not-loaded
poll 10 eval '[ -n "$(notice)" ]' || fail "no notice window (stderr: $(cat "$WORK/not-loaded.err"))"
grep -q "it is installed but GNOME Shell has not loaded it" "$WORK/not-loaded.err" ||
  fail "not the extension that is not loaded: $(cat "$WORK/not-loaded.err")"
grep -q "log out and in once" "$WORK/not-loaded.err" || fail "no log-out: $(cat "$WORK/not-loaded.err")"
note "installed, not loaded: $(grep -a '^Tolvane: ' "$WORK/not-loaded.err")"
