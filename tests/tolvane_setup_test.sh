#!/usr/bin/env bash
# tolvane-setup from a package's layout in a scratch folder, into folders
# that others may write to and past symlinks planted for it:
#   a folder of mode 0757 or 1757 is refused with Tolvane's own words, and
#     nothing is put there; for the sticky one, shared by design, the fix
#     is a folder of one's own, never to close it;
#   as root, with users made for it: a folder of mode 0775 of a user whose
#     group is its own alone (a umask of 002) is taken; where another user
#     is listed in that group or has it as primary group, it is refused
#     naming that user;
#   symlinks at the program's and the settings' paths, and at the names
#     that earlier versions wrote through (.tolvane.new.PID and the grant
#     entry's .new.PID), are never written through: the program is renamed
#     over its symlink, the settings' symlink is left alone;
#   it says that the settings' lines may end in LF or CR LF.
#   tolvane_setup_test.sh
source "$(dirname "$0")/e2e/common.sh"
source "$(dirname "$0")/e2e/test_users.sh"
setup=$(cd "$(dirname "$0")/.." && pwd)/packaging/linux/tolvane-setup
# Under the system's temporary folder, for the users made below to reach.
scratch=$(mktemp -d)
chmod 755 "$scratch"
trap 'remove_test_users; rm -rf "$scratch"' EXIT

prefix=$scratch/prefix
mkdir -p "$prefix/bin" "$prefix/lib/tolvane" "$prefix/share/tolvane"
cp "$setup" "$prefix/bin/tolvane-setup"
printf 'the program\n' >"$prefix/lib/tolvane/tolvane"
printf 'TITLE=example\r\n' >"$prefix/share/tolvane/tolvane.ini"
home=$scratch/home
mkdir -p "$home"
run_setup() { HOME=$home XDG_DATA_HOME='' XDG_CONFIG_HOME='' sh "$prefix/bin/tolvane-setup" "$@"; }

because=". The settings' PROGRAM= lines run as you, so only you and root may change them. Fix:"
for mode in 0757 1757; do
  shared=$scratch/shared-$mode
  mkdir "$shared" && chmod "$mode" "$shared"
  fix="chmod go-w '$shared'"
  [ "$mode" = 0757 ] ||
    fix="leave this shared folder as it is and keep Tolvane in a folder of your own, such as the one that tolvane-setup makes when it is given none: $home/.local/share/tolvane"
  run_setup --autostart "$shared" >"$scratch/out" 2>"$scratch/err" && fail "$mode: a shared folder was taken"
  expect "$mode: what it says" "$(cat "$scratch/err")" \
    "tolvane-setup: Others can change the folder $shared: every user may write to it$because $fix"
  [ -z "$(ls -A "$shared")" ] || fail "$mode: put there: $(ls -A "$shared")"
  [ ! -e "$home/.local" ] && [ ! -e "$home/.config" ] || fail "$mode: wrote entries for a refused copy"
done
note "refused folders of mode 0757 and 1757, nothing put there"

if [ "$(id -u)" -eq 0 ]; then
  owner=$(test_user_name own)
  add_own_group_user "$owner"
  # own_group_case WHAT [MEMBER]: as $owner under a umask of 002, into a
  # folder of its own: taken, or refused naming MEMBER.
  own_group_case() {
    local what=$1 member=${2:-} slug
    slug=$(printf '%s' "$1" | tr -c 'a-z' -)
    local dir=$scratch/own-$slug user_home=$scratch/home-$slug
    mkdir "$dir" "$user_home"
    chown "$owner:$owner" "$dir" "$user_home"
    chmod 0775 "$dir"
    (umask 002 && exec setpriv --reuid="$owner" --regid="$owner" --init-groups \
      env HOME="$user_home" XDG_DATA_HOME='' XDG_CONFIG_HOME='' sh "$prefix/bin/tolvane-setup" "$dir") \
      >"$scratch/out" 2>"$scratch/err"
    local status=$?
    if [ -z "$member" ]; then
      [ "$status" -eq 0 ] || fail "$what: refused: $(cat "$scratch/err")"
      [ -f "$dir/tolvane" ] && [ -f "$dir/tolvane.ini" ] || fail "$what: no copy in $dir"
    else
      [ "$status" -ne 0 ] || fail "$what: taken"
      expect "$what: what it says" "$(cat "$scratch/err")" \
        "tolvane-setup: Others can change the folder $dir: its group $owner ($member is in it too) may write to it$because chmod go-w '$dir'"
    fi
  }
  own_group_case "a group of its own"
  listed=$(test_user_name listed)
  add_user_in_group "$listed" "$owner" listed
  own_group_case "another user listed in it" "$listed"
  userdel "$listed" || fail "cannot remove $listed"
  primary=$(test_user_name primary)
  add_user_in_group "$primary" "$owner" primary
  own_group_case "another user's primary group" "$primary"
  note "a folder of mode 0775 in a group of the user's own: taken alone, refused with another member"
else
  note "not root: the users and groups of a group of one's own are not made"
fi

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
