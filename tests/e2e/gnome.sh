# GNOME Shell 43 headless for the Linux scenarios, as the desktop's user
# (wayland.sh), started by the test and ended by pid with it. Source it
# after wayland.sh, then:
#   gnome_private_mounts "$@"   first: runs the test again in a mount
#                               namespace of its own, where gnome_setup
#                               hides /run/systemd under a tmpfs (else
#                               GNOME Shell believes logind is there and
#                               fails at its start)
#   gnome_setup                 wayland_setup, and GNOME_FILES: a folder
#                               outside the build that the user may use
#   start_gnome COMMAND...      a private system bus, then in a D-Bus
#                               session COMMAND as the user (its output in
#                               $WORK/before-login.out), then GNOME Shell;
#                               GNOME_ENV: the user's environment on it
#   as_gnome_user COMMAND...    COMMAND as the user on that desktop
#   gnome_tolvane LABEL         Tolvane from $APP as the user
# Only that user may use its session bus and its XWayland, so the test's
# programs, Tolvane among them, run as that user.

gnome_private_mounts() {
  if [ -z "${GNOME_PRIVATE_MOUNTS:-}" ]; then
    [ "$(id -u)" -eq 0 ] || { echo "SKIP: a mount namespace of its own needs root"; exit 77; }
    command -v gnome-shell >/dev/null ||
      { echo "SKIP: gnome-shell is not installed (scripts/install-packages test)"; exit 77; }
    # A root that is no mount point (a chroot, some containers) has no
    # propagation to change.
    local refused
    refused=$(unshare --mount --propagation private -- true 2>&1) ||
      { echo "SKIP: no mount namespace of its own here: $refused"; exit 77; }
    GNOME_PRIVATE_MOUNTS=1 exec unshare --mount --propagation private -- bash "$0" "$@"
  fi
}

gnome_setup() {
  wayland_setup
  if [ -d /run/systemd ]; then
    mount -t tmpfs -o mode=755 tmpfs /run/systemd || fail "cannot hide /run/systemd from GNOME Shell"
    MOUNTS+=(/run/systemd)
  fi
  # The clone may lie in a folder of mode 700: the user's files are here.
  local root
  root=$(mktemp -d) || fail "no temporary folder"
  REMOVED_DIRS+=("$root")
  chmod 755 "$root"
  GNOME_FILES=$root/files
  GNOME_HOME=$root/home
  GNOME_RUN=$root/run
  user_dir "$GNOME_FILES" && chmod 755 "$GNOME_FILES"
  user_dir "$GNOME_HOME"
  user_dir "$GNOME_RUN"
  LEFTOVER_MARK="XDG_RUNTIME_DIR=$GNOME_RUN"
}

# The system bus that GNOME Shell asks for its status icons, open to all.
start_system_bus() {
  cat >"$GNOME_FILES/system-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$GNOME_RUN/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
EOF
  "${AS_DESKTOP_USER[@]}" dbus-daemon --config-file="$GNOME_FILES/system-bus.conf" --nofork --nopidfile \
    >"$WORK/system-bus.log" 2>&1 &
  HELPER_PIDS+=($!)
  poll 10 test -S "$GNOME_RUN/system-bus" || fail "the private system bus did not start (see $WORK/system-bus.log)"
}

start_gnome() {
  local files=$GNOME_FILES run=$GNOME_RUN
  start_system_bus
  # The session: the command before the login, then the shell, whose pid
  # the script records before it becomes the shell.
  printf '%q ' "$@" >"$files/before-login"
  cat >"$files/session.sh" <<EOF
#!/bin/sh
printf '%s\n' "\$DBUS_SESSION_BUS_ADDRESS" >$run/session-bus.new && mv $run/session-bus.new $run/session-bus
sh $files/before-login >$files/before-login.out 2>&1
echo \$\$ >$run/shell.pid
exec gnome-shell --headless --wayland --virtual-monitor 1280x800 --wayland-display=gnome-test
EOF
  "${AS_DESKTOP_USER[@]}" HOME="$GNOME_HOME" XDG_RUNTIME_DIR="$run" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$run/system-bus" \
    dbus-run-session -- sh "$files/session.sh" >"$WORK/gnome.log" 2>&1 &
  # Only the shell is ended: its D-Bus session then ends its own bus.
  AWAITED_PIDS+=($!)
  poll 60 test -s "$run/shell.pid" || fail "GNOME Shell's session did not start (see $WORK/gnome.log)"
  HELPER_PIDS+=("$(cat "$run/shell.pid")")
  cp "$files/before-login.out" "$WORK/before-login.out"
  poll 60 grep -q "GNOME Shell started" "$WORK/gnome.log" || fail "GNOME Shell did not start (see $WORK/gnome.log)"
  local display auth
  display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$WORK/gnome.log" | head -n 1)
  auth=$(ls "$run"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
  [ -n "$display" ] && [ -n "$auth" ] || fail "GNOME Shell's XWayland is not there (see $WORK/gnome.log)"
  # Its XWayland holds a second display, for the shell's own services.
  XWAYLAND_DISPLAYS+=($(sed -n 's/.*Using public X11 display//p' "$WORK/gnome.log" | head -n 1 | grep -o ':[0-9]*'))
  GNOME_ENV=(HOME="$GNOME_HOME" XDG_RUNTIME_DIR="$run" DBUS_SESSION_BUS_ADDRESS="$(cat "$run/session-bus")"
             WAYLAND_DISPLAY=gnome-test DISPLAY="$display" XAUTHORITY="$auth")
  poll 20 as_gnome_user xdpyinfo >/dev/null 2>&1 || fail "GNOME Shell's XWayland on $display does not answer"
  note "GNOME Shell: WAYLAND_DISPLAY=gnome-test DISPLAY=$display, session bus $(cat "$run/session-bus")"
}

# In the foreground; in the background expand the two arrays in place, so
# that $! is the command's own pid.
as_gnome_user() { "${AS_DESKTOP_USER[@]}" "${GNOME_ENV[@]}" "$@"; }

# gnome_tolvane LABEL: Tolvane from $APP as the user, its output in
# $WORK/LABEL.out and .err, once it has loaded its settings.
gnome_tolvane() {
  "${AS_DESKTOP_USER[@]}" "${GNOME_ENV[@]}" sh -c 'cd "$0" && exec ./tolvane' "$APP" \
    </dev/null >"$WORK/$1.out" 2>"$WORK/$1.err" &
  APP_PID=$!
  APP_PIDS+=("$APP_PID")
  poll 30 eval '[ "$(count_message "Loaded Settings")" -eq 1 ]' ||
    fail "$1: no \"Loaded Settings\" (stderr: $(cat "$WORK/$1.err"))"
}
