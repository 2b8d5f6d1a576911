#!/usr/bin/env bash
# On GNOME Shell 43 headless (native Wayland; its compositor offers no
# window list), the way a user of the package runs Tolvane there:
#   - tolvane-setup, from the package's files, installs the extension that
#     fits this GNOME Shell, enables it and says to log out and in once
#     (in the GNOME session, before the shell has started); the shell then
#     starts as a login does;
#   - with native GTK 3 and GTK 4 windows and an XWayland xclock open,
#     the copy that tolvane-setup made logs only Started and Loaded
#     Settings for 25 s and shows no notice (GNOME is told by the
#     compositor's globals: XDG_CURRENT_DESKTOP is not set);
#   - a closed native window is restarted once and found again;
#   - while GNOME Shell has its extensions off, a native window that
#     closes is not restarted (what the extension showed stays open); once
#     they are on again, it is restarted once. The XWayland window closed
#     meanwhile is restarted at once: the X server tells, not the extension;
#   - tolvane-setup run again once the extension was switched off enables
#     it and does not say to log out (the shell has this version loaded);
#     that of a package with another version of it does.
# Also notes how soon a native window's caption is seen after it is shown.
#   [TOLVANE_DEB=tolvane_VERSION_amd64.deb] gnome_extension_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh" "$@"
source "$FAULTS/wayland.sh"
source "$FAULTS/gnome.sh"
gnome_private_mounts "$@"
gnome_setup

# The package's files, where the user may read them: those of the .deb
# that TOLVANE_DEB names (scripts/package builds it), else the same files
# by the build's install rules.
if [ -n "${TOLVANE_DEB:-}" ]; then
  dpkg-deb -x "$TOLVANE_DEB" "$GNOME_FILES/package" || fail "cannot unpack $TOLVANE_DEB"
  prefix=$GNOME_FILES/package/usr
else
  prefix=$GNOME_FILES/prefix
  cmake --install "$BUILD" --prefix "$prefix" >"$WORK/install.log" 2>&1 || fail "cmake --install (see $WORK/install.log)"
fi
cp "$FAULTS/gtk_window.py" "$BUILD/gnome_caption_watch" "$GNOME_FILES/"
chmod -R a+rX "$GNOME_FILES"
start_gnome env XDG_CURRENT_DESKTOP=GNOME "$prefix/bin/tolvane-setup"

said=$(cat "$WORK/before-login.out")
extension=$GNOME_HOME/.local/share/gnome-shell/extensions/window-titles@tolvane
grep -q "Installed GNOME Shell's extension for Tolvane: $extension" <<<"$said" || fail "tolvane-setup said: $said"
grep -q "Log out and in once" <<<"$said" || fail "tolvane-setup did not say to log out and in: $said"
cmp -s "$prefix/share/tolvane/gnome-shell/gnome-42/window-titles@tolvane/extension.js" "$extension/extension.js" ||
  fail "tolvane-setup did not install the copy for GNOME Shell 42-44"
owner() {
  as_gnome_user gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetNameOwner org.tolvane.WindowTitles >/dev/null 2>&1
}
poll 20 owner || fail "GNOME Shell did not load the extension (see $WORK/gnome.log)"

# as_gnome_user_bg LABEL COMMAND...: in the background, its output in
# $WORK/LABEL.log, its own pid in STARTED_PID (setpriv and env exec it).
as_gnome_user_bg() {
  local label=$1
  shift
  "${AS_DESKTOP_USER[@]}" "${GNOME_ENV[@]}" "$@" </dev/null >"$WORK/$label.log" 2>&1 &
  STARTED_PID=$!
  HELPER_PIDS+=("$STARTED_PID")
}
# Each target records its starts in a file that the user writes and the
# cleanup reads through a link in $WORK.
for name in gtk3 gtk4 xclock; do
  touch "$GNOME_FILES/$name.starts" && chown $DESKTOP_UID:$DESKTOP_GID "$GNOME_FILES/$name.starts"
  ln -s "$GNOME_FILES/$name.starts" "$WORK/$name.starts"
done
gtk() { printf 'python3 %s %s "%s" %s' "$GNOME_FILES/gtk_window.py" "$1" "$2" "$GNOME_FILES/gtk$1.starts"; }
xclock_command="sh -c 'echo started \$\$ >>$GNOME_FILES/xclock.starts; exec xclock -title \"XWayland Clock\"'"

# The native windows, each followed from before it is shown.
for version in 3 4; do
  as_gnome_user_bg "watch$version" "$GNOME_FILES/gnome_caption_watch" "Native GTK$version" 60
  poll 10 grep -q '^ready' "$WORK/watch$version.log" || fail "gnome_caption_watch: $(cat "$WORK/watch$version.log")"
  watch_pid=$STARTED_PID
  as_gnome_user_bg "gtk$version" sh -c "exec $(gtk $version "Native GTK$version")"
  poll 20 grep -q ' Present$' "$WORK/watch$version.log" ||
    fail "Native GTK$version was not seen: $(cat "$WORK/watch$version.log" "$WORK/gtk$version.log")"
  shown=$(awk '$1 == "shown" {print $2}' "$WORK/gtk$version.log")
  seen=$(awk '$2 == "Present" {print $1; exit}' "$WORK/watch$version.log")
  note "Native GTK$version: caption seen $(( (seen - shown) / 1000 )) ms after its window was shown"
  kill "$watch_pid"
done
as_gnome_user_bg xclock sh -c "$xclock_command"
poll 20 eval 'as_gnome_user xdotool search --name "^XWayland Clock\$" >/dev/null' || fail "no xclock on XWayland"
for version in 3 4; do
  ! as_gnome_user xdotool search --name "^Native GTK$version\$" >/dev/null || fail "Native GTK$version is on XWayland"
done

# The copy that tolvane-setup made, with the three windows to watch.
APP=$GNOME_HOME/.local/share/tolvane
printf 'TITLE=%s\r\nPROGRAM=%s\r\n' "Native GTK3" "$(gtk 3 "Native GTK3")" "Native GTK4" "$(gtk 4 "Native GTK4")" \
  "XWayland Clock" "$xclock_command" >"$APP/tolvane.ini"
gnome_tolvane tolvane
sleep 25
after=$(lines_after_load)
[ -z "$after" ] || fail "the open windows were not all seen: $(tr '\n' '|' <<<"$after") (stderr: $(cat "$WORK/tolvane.err"))"
[ -z "$(as_gnome_user xdotool search --name '^Tolvane: Wayland$' 2>/dev/null)" ] || fail "a notice window"
[ ! -s "$WORK/tolvane.err" ] || fail "Tolvane said: $(cat "$WORK/tolvane.err")"
note "25 s with the three windows open: only Started and Loaded Settings, nothing said"

# A native window closed: started once and found again.
kill "$(starts_pids "$GNOME_FILES/gtk4.starts")"
poll 30 eval '[ "$(count_message "Restarted Native GTK4")" -eq 1 ]' ||
  fail "the closed GTK 4 window was not restarted and found: $(messages | tr '\n' '|') (stderr: $(cat "$WORK/tolvane.err"))"
sleep 11
[ "$(count_message "Restarting Native GTK4")" -eq 1 ] || fail "restarted again: $(messages | tr '\n' '|')"
[ "$(starts "$GNOME_FILES/gtk4.starts")" -eq 2 ] || fail "$(( $(starts "$GNOME_FILES/gtk4.starts") - 1 )) starts of GTK 4"

# Extensions off: what the extension showed stays open, so the GTK 3
# window that closes meanwhile is not started; on again, it is, once. The
# X11 window closed meanwhile is the X server's to tell.
as_gnome_user gsettings set org.gnome.shell disable-user-extensions true
poll 20 eval '! owner' || fail "the extension stayed on the bus with extensions off"
poll 10 grep -q "extension for Tolvane has left the session bus" "$WORK/tolvane.err" ||
  fail "Tolvane did not say that the extension left: $(cat "$WORK/tolvane.err")"
kill "$(starts_pids "$GNOME_FILES/gtk3.starts")" "$(starts_pids "$GNOME_FILES/xclock.starts")"
poll 30 eval '[ "$(count_message "Restarted XWayland Clock")" -eq 1 ]' ||
  fail "the XWayland window closed while the extension was away was not restarted: $(messages | tr '\n' '|')"
[ "$(count_message "Restarting Native GTK3")" -eq 0 ] || fail "restarted while the extension was away: $(messages | tr '\n' '|')"
as_gnome_user gsettings set org.gnome.shell disable-user-extensions false
poll 20 owner || fail "the extension did not come back"
poll 30 eval '[ "$(count_message "Restarted Native GTK3")" -eq 1 ]' ||
  fail "the GTK 3 window was not restarted once the extension was back: $(messages | tr '\n' '|')"
sleep 11
[ "$(count_message "Restarting Native GTK3")" -eq 1 ] || fail "restarted again: $(messages | tr '\n' '|')"
[ "$(count_prefix "Restarting")" -eq 3 ] || fail "other restarts: $(messages | tr '\n' '|')"
[ "$(starts "$GNOME_FILES/xclock.starts")" -eq 2 ] || fail "$(( $(starts "$GNOME_FILES/xclock.starts") - 1 )) starts of xclock"
note "closed windows restarted once each; native ones none while the extension was away, the XWayland one then"

kill "$APP_PID"
app_wait_exit "$APP_PID" 10 || fail "Tolvane did not end on SIGTERM"
[ "$(messages | tail -n 1)" = Stopped ] || fail "no \"Stopped\" at the end: $(messages | tr '\n' '|')"

# Switched off, then on again by tolvane-setup: live at once, no log-out.
as_gnome_user gsettings set org.gnome.shell enabled-extensions "[]"
poll 20 eval '! owner' || fail "the extension stayed on the bus when switched off"
as_gnome_user env XDG_CURRENT_DESKTOP=GNOME "$prefix/bin/tolvane-setup" >"$WORK/setup-again.out" 2>&1 ||
  fail "tolvane-setup failed: $(cat "$WORK/setup-again.out")"
grep -q "(in place, enabled)" "$WORK/setup-again.out" || fail "not enabled again: $(cat "$WORK/setup-again.out")"
! grep -q "Log out" "$WORK/setup-again.out" || fail "said to log out with the extension loaded: $(cat "$WORK/setup-again.out")"
poll 20 owner || fail "the extension did not come back when enabled again"
# Another version in the package: the shell has not loaded that one.
cp -a "$prefix" "$GNOME_FILES/newer"
sed -i 's/"version": [0-9]*/"version": 99999/' "$GNOME_FILES/newer/share/tolvane/gnome-shell/gnome-42/window-titles@tolvane/metadata.json"
as_gnome_user env XDG_CURRENT_DESKTOP=GNOME "$GNOME_FILES/newer/bin/tolvane-setup" >"$WORK/setup-newer.out" 2>&1 ||
  fail "tolvane-setup failed: $(cat "$WORK/setup-newer.out")"
grep -q "Log out and in once" "$WORK/setup-newer.out" || fail "no log-out for a new version: $(cat "$WORK/setup-newer.out")"
note "tolvane-setup again: enabled live without a log-out; a new version: log out and in"
