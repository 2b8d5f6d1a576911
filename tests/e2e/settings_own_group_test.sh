#!/usr/bin/env bash
# A user whose group is its own, as Debian's, Ubuntu's and Fedora's
# desktops make them, under a umask of 002: its program folder of mode 0775
# and tolvane.ini of mode 0664 are only its own to change, so Tolvane starts
# and loads them. Once another user is in that group (listed in it, or with
# it as primary group), the group may write for someone else: the folder
# is refused before the first line ("Error_Log : ", the log is written
# there) and the file with "Error_Load_Settings : ", naming that user.
# Run as root, which makes the users and runs Tolvane as the first one;
# skipped otherwise.
#   settings_own_group_test.sh linux BUILD_DIR
source "$(dirname "$0")/lib.sh"
source "$FAULTS/test_users.sh"
[ "$PLATFORM" = linux ] || { echo "SKIP: groups and modes are Linux's"; exit 77; }
need_root_for_users
fault_setup

# Under the system's temporary folder, for the user made here to reach.
shared_root=$(mktemp -d)
chmod 755 "$shared_root"
platform_teardown() {
  remove_test_users
  rm -rf -- "$shared_root"
}
owner=$(test_user_name own)
add_own_group_user "$owner"
APP=$shared_root/app
make_app <<'INI'
TITLE=Anything
INI
mkdir "$shared_root/home"
chown -R "$owner:$owner" "$APP" "$shared_root/home"

# start_as_owner: Tolvane of $APP as the user, under a umask of 002.
start_as_owner() {
  (cd "$APP" && umask 002 && exec setpriv --reuid="$owner" --regid="$owner" --init-groups \
    env HOME="$shared_root/home" ./tolvane </dev/null >"$WORK/tolvane.out" 2>"$WORK/tolvane.err") &
  APP_PID=$!
  APP_PIDS+=("$APP_PID")
}

# check_refused WHAT TEXT: the box that says TEXT; SIGTERM ends it.
check_refused() {
  local what=$1 text=$2
  note "$what"
  start_as_owner
  box_wait 60 || fail "$what: no box (stderr: $(cat "$WORK/tolvane.err"))"
  poll 5 eval '[ "$(box_text)" = "$text" ]' || fail "$what: the box says [$(box_text)], expected [$text]"
  end_under_box "$what" sigterm
}

note "a folder of mode 0775 and a tolvane.ini of mode 0664 in a group of the user's own"
chmod 0775 "$APP"
chmod 0664 "$APP/tolvane.ini"
start_as_owner
app_wait_form 60 || fail "no window (box: [$(box_text)], stderr: $(cat "$WORK/tolvane.err"))"
poll 10 log_has "Loaded Settings" || fail "not loaded: $(messages)"
kill -TERM "$APP_PID"
app_wait_exit "$APP_PID" 10 || fail "SIGTERM did not end it"
expect_log Started "Loaded Settings" Stopped
expect "the log's owner" "$(stat -c %U "$APP/Tolvane.log")" "$owner"
rm -f "$APP/Tolvane.log"

because=". The settings' PROGRAM= lines run as you, so only you and root may change them. Fix: chmod go-w"
listed=$(test_user_name listed)
add_user_in_group "$listed" "$owner" listed
check_refused "the folder, with another user listed in the group" \
  "Error_Log : Others can change the folder $APP: its group $owner ($listed is in it too) may write to it$because '$APP'"
userdel "$listed" || fail "cannot remove $listed"

primary=$(test_user_name primary)
add_user_in_group "$primary" "$owner" primary
chmod 0755 "$APP"
check_refused "tolvane.ini, with another user whose primary group it is" \
  "Error_Load_Settings : Others can change $APP/tolvane.ini: its group $owner ($primary is in it too) may write to it$because '$APP/tolvane.ini'"
