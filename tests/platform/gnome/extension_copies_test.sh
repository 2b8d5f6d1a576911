#!/usr/bin/env bash
# The two copies of the GNOME Shell extension as the build composed them:
# each parses as its loader reads it (the 42-44 copy as a script, the 45+
# copy as an ES module, by node), imports only what GNOME Shell 45+
# documents for extensions, and its metadata keeps it running on the lock
# screen and names the versions it was written for.
#   extension_copies_test.sh BUILD_DIR
set -u
dir=$1/gnome-shell
uuid=window-titles@tolvane
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v node >/dev/null || { echo "SKIP: node is not installed (scripts/install-packages test)"; exit 77; }

legacy=$dir/gnome-42/$uuid
modern=$dir/gnome-45/$uuid
node --input-type=commonjs --check <"$legacy/extension.js" || fail "the 42-44 copy does not parse as a script"
node --input-type=module --check <"$modern/extension.js" || fail "the 45+ copy does not parse as a module"
grep -q '^function init()' "$legacy/extension.js" || fail "the 42-44 copy has no init()"
grep -q '^export default class' "$modern/extension.js" || fail "the 45+ copy exports no default class"
! grep -qE '^(import|export) ' "$legacy/extension.js" || fail "the 42-44 copy uses module syntax"
! grep -q 'imports\.' "$modern/extension.js" || fail "the 45+ copy uses the imports object"
imports=$(sed -n "s/^import .* from '\(.*\)';$/\1/p" "$modern/extension.js" | sort | tr '\n' ' ')
[ "$imports" = "gi://GLib gi://Gio gi://Meta resource:///org/gnome/shell/extensions/extension.js " ] ||
  fail "the 45+ copy imports $imports"

python3 - "$legacy/metadata.json" "$modern/metadata.json" "$uuid" <<'PY' || fail "metadata"
import json, sys
uuid = sys.argv[3]
for path, versions in ((sys.argv[1], ["42", "43", "44"]), (sys.argv[2], None)):
    meta = json.load(open(path))
    assert meta["uuid"] == uuid, meta
    assert meta["session-modes"] == ["user", "unlock-dialog"], meta
    assert isinstance(meta["version"], int), meta
    shells = meta["shell-version"]
    if versions:
        assert shells == versions, shells
    else:
        assert shells[0] == "45" and all(int(v) >= 45 for v in shells), shells
PY
echo "both copies parse; imports and metadata as GNOME Shell reads them"
