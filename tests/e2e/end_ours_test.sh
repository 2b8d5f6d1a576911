#!/usr/bin/env bash
# The harness ends a process by its id only while the process is its own:
# its child, or one that carries its mark (what Tolvane or a child started).
# Any other holder of an id, a stranger that got the id of a process that
# ended long ago, is left alone. Each case starts a sleeper its own way and
# asks end_ours to end it.
WORK=$(mktemp -d)
source "$(dirname "$0")/common.sh"
trap 'rm -rf "$WORK"' EXIT

# sleeper HOW: starts a sleeper and writes its id to $WORK/pid.
sleeper() {
  case $1 in
    child) sleep 60 & echo $! >"$WORK/pid" ;;
    marked-grandchild) (sleep 60 & echo $! >"$WORK/pid") ;;
    stranger) (env -u TOLVANE_TEST_MARK sleep 60 & echo $! >"$WORK/pid") ;;
  esac
}
# A signalled sleeper ends within milliseconds; 3 s are for a busy machine.
ended() { poll 3 eval "! alive $1"; }

ok=1
#        how                 ended?
cases=("child               yes"
       "marked-grandchild   yes"
       "stranger            no")
for row in "${cases[@]}"; do
  read -r how expected <<<"$row"
  sleeper "$how"
  pid=$(cat "$WORK/pid")
  end_ours "$pid"
  if ended "$pid"; then got=yes; else got=no; fi
  [ "$got" = "$expected" ] || { echo "FAIL: $how: ended $got, expected $expected"; ok=0; }
  kill "$pid" 2>/dev/null  # the stranger is this test's own after all
done
[ $ok = 1 ] && echo "PASS: end_ours"
[ $ok = 1 ]
