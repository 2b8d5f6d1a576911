#!/usr/bin/env bash
# On KDE Plasma's compositor (kwin_wayland --virtual, XWayland on), as the
# desktop's user, the way a user runs Tolvane there:
#   - a copy of Tolvane that no desktop entry names is refused the window
#     list: it says so once on stderr, naming KDE and tolvane-setup, and in
#     its notice window, and keeps running;
#   - the copy that `tolvane-setup --start` (the menu entry's command)
#     makes in the user's home, with its hidden desktop entry written while
#     kwin runs, and then becomes, is granted the list: no notice, a
#     running native window is present for two ticks, and when it closes
#     it is restarted once and found again.
#   kwin_grant_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh" "$@"
source "$FAULTS/wayland.sh"
wayland_setup
start_kwin

# What the user's programs get: kwin's runtime folder, socket and display.
USER_FILES=$WORK/user
user_dir "$USER_FILES"
user_env=(HOME="$KWIN_HOME" XDG_RUNTIME_DIR="$KWIN_RUN" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" DISPLAY="$DISPLAY")
as_user() { "${AS_DESKTOP_USER[@]}" "${user_env[@]}" "$@"; }

# user_tolvane DIR LABEL COMMAND...: COMMAND as the user, from DIR, which
# becomes Tolvane there; APP is DIR.
user_tolvane() {
  APP=$1
  local label=$2
  shift 2
  "${AS_DESKTOP_USER[@]}" "${user_env[@]}" sh -c 'cd "$0" && exec "$@"' "$APP" "$@" \
    </dev/null >"$WORK/$label.out" 2>"$WORK/$label.err" &
  APP_PID=$!
  APP_PIDS+=("$APP_PID")
  poll 30 eval '[ "$(count_message "Loaded Settings")" -eq 1 ]' ||
    fail "$label: no \"Loaded Settings\" (stderr: $(cat "$WORK/$label.err"))"
}
notice() { as_user xdotool search --name '^Tolvane: Wayland$' 2>/dev/null | head -n 1; }

# The native window: weston-terminal (foot 1.13 dies of a floating point
# exception on kwin's virtual output), titled by its shell with an escape
# sequence; the shell records the terminal's pid in the starts file, which
# lies in $WORK, where the cleanup looks, and which the user may write.
starts_file=$WORK/terminal.starts
touch "$starts_file" && chown $DESKTOP_UID:$DESKTOP_GID "$starts_file"
printf '#!/bin/sh\necho started $PPID >>%s\nprintf "\\033]2;KDE Terminal\\007"\nexec sleep 3600\n' \
  "$(quoted_path "$starts_file")" >"$WORK/terminal-shell.sh"
chmod 755 "$WORK/terminal-shell.sh"
settings() { printf 'TITLE=KDE Terminal\r\nPROGRAM=weston-terminal --shell=%s\r\n' "$(quoted_path "$WORK/terminal-shell.sh")"; }

"${AS_DESKTOP_USER[@]}" "${user_env[@]}" weston-terminal --shell="$WORK/terminal-shell.sh" >"$WORK/terminal.log" 2>&1 &
HELPER_PIDS+=($!)
poll 10 eval '[ "$(starts "$starts_file")" -eq 1 ]' || fail "the first terminal did not start (see $WORK/terminal.log)"
first_terminal=$(starts_pids "$starts_file")

# Not granted: a copy of its own, named by no entry.
plain=$USER_FILES/plain
mkdir -p "$plain"
cp "$BUILD/tolvane" "$plain/tolvane"
settings >"$plain/tolvane.ini"
chown -R $DESKTOP_UID:$DESKTOP_GID "$plain"
user_tolvane "$plain" plain ./tolvane
poll 10 eval '[ -n "$(notice)" ]' || fail "no notice without the grant (stderr: $(cat "$WORK/plain.err"))"
said=$(grep -a -m1 Wayland "$WORK/plain.err")
grep -q KDE <<<"$said" || fail "the notice does not name KDE: $(cat "$WORK/plain.err")"
grep -q tolvane-setup "$WORK/plain.err" || fail "the notice does not name tolvane-setup: $(cat "$WORK/plain.err")"
[ "$(grep -acxF -- "$said" "$WORK/plain.err")" -eq 1 ] || fail "said more than once: $(cat "$WORK/plain.err")"
alive "$APP_PID" || fail "Tolvane ended after the notice"
note "without the grant: $said"
kill "$APP_PID"
app_wait_exit "$APP_PID" 10 || fail "the ungranted copy did not end on SIGTERM"

# Granted: tolvane-setup, run by the user from a package's layout.
prefix=$WORK/prefix
mkdir -p "$prefix/bin" "$prefix/lib/tolvane" "$prefix/share/tolvane"
cp "$FAULTS/../../packaging/linux/tolvane-setup" "$prefix/bin/"
cp "$BUILD/tolvane" "$prefix/lib/tolvane/"
settings >"$prefix/share/tolvane/tolvane.ini"
# As the menu entry starts it: --start makes the copy and the entry, and
# becomes the copy. KWin looks for new entries again only a second or two
# after it last did, which the ungranted copy made it do a moment ago.
copy=$KWIN_HOME/.local/share/tolvane
mkdir -p "$copy" && chown -R $DESKTOP_UID:$DESKTOP_GID "$KWIN_HOME/.local"
user_tolvane "$copy" granted "$prefix/bin/tolvane-setup" --start
[ "$(readlink "/proc/$APP_PID/exe")" = "$copy/tolvane" ] || fail "tolvane-setup --start did not become the copy"
entry=$(ls "$KWIN_HOME"/.local/share/applications/tolvane-*.desktop 2>/dev/null)
[ -n "$entry" ] || fail "tolvane-setup wrote no desktop entry: $(cat "$WORK/granted.out")"
grep -qxF "Exec=\"$copy/tolvane\"" "$entry" || fail "the entry does not name the copy: $(cat "$entry")"
sleep 21
if grep -qa Wayland "$WORK/granted.err"; then fail "granted, yet: $(cat "$WORK/granted.err")"; fi
[ -z "$(notice)" ] || fail "a notice with the grant"
after=$(lines_after_load)
[ -z "$after" ] || fail "the running native window was not seen: $(echo "$after" | tr '\n' '|')"

kill "$first_terminal"
# The next tick within 10 s, then the terminal's start: time to spare
# for a busy machine of two cores (the poll ends as soon as it holds).
poll 40 eval '[ "$(count_message "Restarted KDE Terminal")" -eq 1 ]' ||
  fail "the closed window was not restarted and found: $(messages | tr '\n' '|') (stderr: $(cat "$WORK/granted.err"))"
sleep 11
[ "$(count_message "Restarting KDE Terminal")" -eq 1 ] || fail "restarted again: $(messages | tr '\n' '|')"
[ "$(starts "$starts_file")" -eq 2 ] || fail "$(( $(starts "$starts_file") - 1 )) starts of the terminal"
note "granted through $entry: seen, restarted once, found again"
