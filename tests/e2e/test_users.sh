# Users and groups that a test makes as root, each with a name of its own
# run, and removes at its end (remove_test_users, from the test's cleanup).
# Sourced after common.sh.
#   need_root_for_users            skips the test (77) unless root
#   add_own_group_user NAME        a user whose primary group, also NAME,
#                                  is its own (as useradd -U makes it)
#   add_user_in_group NAME GROUP listed|primary
#                                  a user listed in GROUP, or with GROUP as
#                                  its primary group
#   test_user_name WORD            a name for this run: tv<pid><WORD>
TEST_USERS=()
TEST_GROUPS=()

need_root_for_users() {
  [ "$(id -u)" -eq 0 ] || { echo "SKIP: only root may make the users and groups of this test"; exit 77; }
}

test_user_name() { printf 'tv%s%s' "$$" "$1"; }

add_own_group_user() {
  useradd -M -U -d /nonexistent -s /usr/sbin/nologin "$1" || fail "cannot make the user $1"
  TEST_USERS+=("$1")
  TEST_GROUPS+=("$1")
}

add_user_in_group() {
  case $3 in
    listed) useradd -M -N -G "$2" -d /nonexistent -s /usr/sbin/nologin "$1" ;;
    primary) useradd -M -N -g "$2" -d /nonexistent -s /usr/sbin/nologin "$1" ;;
  esac || fail "cannot make the user $1 in $2"
  TEST_USERS+=("$1")
}

# The users last made first: a group goes only when no user has it as
# primary group.
remove_test_users() {
  local name i
  for (( i = ${#TEST_USERS[@]} - 1; i >= 0; i-- )); do userdel "${TEST_USERS[i]}" 2>/dev/null; done
  for name in "${TEST_GROUPS[@]}"; do groupdel "$name" 2>/dev/null; done
  TEST_USERS=()
  TEST_GROUPS=()
}
