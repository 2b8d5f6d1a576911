#!/usr/bin/env bash
# tolvane-setup from a package's layout in a scratch folder, into folders
# that others may write to and past symlinks planted for it:
#   a folder of mode 0777 or 1777 is refused with Tolvane's own words, and
#     nothing is put there;
#   symlinks at the program's and the settings' paths, and at the names
#     that earlier versions wrote through (.tolvane.new.PID and the grant
#     entry's .new.PID), are never written through: the program is renamed
#     over its symlink, the settings' symlink is left alone;
#   it says that the settings' lines may end in LF or CR LF.
#   tolvane_setup_test.sh
source "$(dirname "$0")/e2e/common.sh"
setup=$(cd "$(dirname "$0")/.." && pwd)/packaging/linux/tolvane-setup
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

prefix=$scratch/prefix
mkdir -p "$prefix/bin" "$prefix/lib/tolvane" "$prefix/share/tolvane"
cp "$setup" "$prefix/bin/tolvane-setup"
printf 'the program\n' >"$prefix/lib/tolvane/tolvane"
printf 'TITLE=example\r\n' >"$prefix/share/tolvane/tolvane.ini"
home=$scratch/home
mkdir -p "$home"
run_setup() { HOME=$home XDG_DATA_HOME='' XDG_CONFIG_HOME='' sh "$prefix/bin/tolvane-setup" "$@"; }

for mode in 0777 1777; do
  shared=$scratch/shared-$mode
  mkdir "$shared" && chmod "$mode" "$shared"
  run_setup --autostart "$shared" >"$scratch/out" 2>"$scratch/err" && fail "$mode: a shared folder was taken"
  expect "$mode: what it says" "$(cat "$scratch/err")" \
    "tolvane-setup: Others can change the folder $shared: its group $(stat -c %G "$shared") and every user may write to it. The settings' PROGRAM= lines run as you, so only you and root may change them. Fix: chmod go-w '$shared'"
  [ -z "$(ls -A "$shared")" ] || fail "$mode: put there: $(ls -A "$shared")"
  [ ! -e "$home/.local" ] && [ ! -e "$home/.config" ] || fail "$mode: wrote entries for a refused copy"
done
note "refused folders of mode 0777 and 1777, nothing put there"

# Planted: the victims are files of the user's own that must stay as they are.
dir=$scratch/copy
mkdir "$dir"
printf 'secret\n' >"$scratch/victim" && chmod 600 "$scratch/victim"
ln -s "$scratch/victim" "$dir/tolvane"
ln -s "$scratch/made-through-a-link" "$dir/tolvane.ini"
grant_dir=$home/.local/share/applications
mkdir -p "$grant_dir"
grant=$grant_dir/tolvane-window-list-$(printf '%s' "$dir/tolvane" | cksum | cut -d ' ' -f 1).desktop
# The pid that the script will have: that of this subshell, which execs it.
(ln -s "$scratch/victim" "$dir/.tolvane.new.$BASHPID" &&
  ln -s "$scratch/victim" "$grant.new.$BASHPID" &&
  HOME=$home XDG_DATA_HOME='' XDG_CONFIG_HOME='' exec sh "$prefix/bin/tolvane-setup" "$dir") \
  >"$scratch/out" 2>&1 || fail "tolvane-setup failed: $(cat "$scratch/out")"
expect "the victim" "$(cat "$scratch/victim")" secret
expect "the victim's mode" "$(stat -c %a "$scratch/victim")" 600
[ -f "$dir/tolvane" ] && [ ! -L "$dir/tolvane" ] || fail "the program's symlink was not replaced"
cmp -s "$prefix/lib/tolvane/tolvane" "$dir/tolvane" || fail "the copy is not the program"
expect "the copy's mode" "$(stat -c %a "$dir/tolvane")" 755
[ -L "$dir/tolvane.ini" ] || fail "the settings' symlink was replaced"
[ ! -e "$scratch/made-through-a-link" ] || fail "the settings were written through a symlink"
grep -qx 'X-KDE-Wayland-Interfaces=org_kde_plasma_window_management' "$grant" || fail "no grant entry in $grant"
expect "the grant entry's mode" "$(stat -c %a "$grant")" 644
grep -qF "(edit it; its lines may end in LF or CR LF)" "$scratch/out" || fail "what it says of line ends: $(cat "$scratch/out")"
note "planted symlinks: none written through; the program renamed over its link"
echo "PASS: tolvane_setup"
