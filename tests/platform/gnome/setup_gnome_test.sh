#!/usr/bin/env bash
# What tolvane-setup tells a user of GNOME Shell 46 to do once it has put
# the extension in place, by the session and the shell's settings: a
# stand-in for org.gnome.shell's schema (GNOME Shell 46's keys, or 45's,
# which lack allow-extension-installation) in a schema folder of its own,
# a stand-in gnome-shell that gives its version, and no session bus (no
# shell answers):
#   - log out and in once, on a GNOME session only;
#   - with allow-extension-installation false, an administrator's place
#     for it instead (the shell skips home folders), naming the package's
#     copy and /usr/share/gnome-shell/extensions/.
#   setup_gnome_test.sh SETUP_SCRIPT
set -u
setup=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v glib-compile-schemas >/dev/null && command -v gsettings >/dev/null ||
  { echo "SKIP: glib-compile-schemas and gsettings are not installed (scripts/install-packages test)"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

prefix=$scratch/prefix
extension=$prefix/share/tolvane/gnome-shell/gnome-45/window-titles@tolvane
mkdir -p "$prefix/bin" "$prefix/lib/tolvane" "$prefix/share/tolvane" "$extension" "$scratch/bin"
cp "$setup" "$prefix/bin/tolvane-setup"
printf 'the program\n' >"$prefix/lib/tolvane/tolvane"
printf 'TITLE=example\r\n' >"$prefix/share/tolvane/tolvane.ini"
printf '{"uuid": "window-titles@tolvane", "shell-version": ["45", "46"], "version": 7}\n' >"$extension/metadata.json"
printf '#!/bin/sh\necho "GNOME Shell 46.1"\n' >"$scratch/bin/gnome-shell"
chmod 755 "$scratch/bin/gnome-shell"

# schema DIR [KEY...]: org.gnome.shell with the keys that tolvane-setup
# reads, and KEY... (each "NAME TYPE DEFAULT"), compiled in DIR.
schema() {
  local dir=$1 key name type default
  shift
  mkdir -p "$dir"
  {
    echo '<schemalist><schema id="org.gnome.shell" path="/org/gnome/shell/">'
    for key in "enabled-extensions as []" "disabled-extensions as []" "disable-user-extensions b false" "$@"; do
      read -r name type default <<<"$key"
      echo "<key name=\"$name\" type=\"$type\"><default>$default</default></key>"
    done
    echo '</schema></schemalist>'
  } >"$dir/org.gnome.shell.gschema.xml"
  glib-compile-schemas "$dir" || fail "glib-compile-schemas $dir"
}
schema "$scratch/schema-45"
schema "$scratch/schema-46" "allow-extension-installation b true"
log_out="Log out and in once: GNOME Shell reads new extensions only when it starts"
place="as root: cp -R '$extension' /usr/share/gnome-shell/extensions/"

# desktop, schema, allow-extension-installation ("" to leave it), and
# whether it says to log out, and whether it names the system's place.
cases=(
  "GNOME        46 true  yes no"
  "ubuntu:GNOME 45 -     yes no"
  "sway         46 true  no  no"
  "KDE          45 -     no  no"
  "GNOME        46 false no  yes"
  "sway         46 false no  yes"
)
n=0
for c in "${cases[@]}"; do
  read -r desktop version allow says_log_out says_place <<<"$c"
  n=$((n + 1))
  home=$scratch/home-$n
  mkdir -p "$home"
  env=(HOME="$home" XDG_DATA_HOME= XDG_CONFIG_HOME= XDG_RUNTIME_DIR="$scratch/no-runtime" XDG_CURRENT_DESKTOP="$desktop"
       DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" GSETTINGS_BACKEND=keyfile
       GSETTINGS_SCHEMA_DIR="$scratch/schema-$version" PATH="$scratch/bin:$PATH")
  [ "$allow" = - ] || env "${env[@]}" gsettings set org.gnome.shell allow-extension-installation "$allow" ||
    fail "$c: cannot set allow-extension-installation"
  out=$(env "${env[@]}" sh "$prefix/bin/tolvane-setup" 2>&1) || fail "$c: tolvane-setup failed: $out"
  [ "$(env "${env[@]}" gsettings get org.gnome.shell enabled-extensions)" = "['window-titles@tolvane']" ] ||
    fail "$c: not enabled: $out"
  said=no && grep -qF "$log_out" <<<"$out" && said=yes
  [ "$said" = "$says_log_out" ] || fail "$c: says to log out: $said: $out"
  said=no && grep -qF "$place" <<<"$out" && said=yes
  [ "$said" = "$says_place" ] || fail "$c: names the system's place: $said: $out"
  [ "$says_place" = no ] || grep -qF "allow-extension-installation to false" <<<"$out" ||
    fail "$c: does not say why: $out"
done
echo "PASS: ${#cases[@]} sessions and settings"
