#!/usr/bin/env bash
# Builds both packages (scripts/package) and uses them as a user would:
#   the zip: its files, their line ends, the exe's version and imports, and
#     the exe started under Wine from the unpacked folder;
#   the .deb: its control data and files, installed with apt-get, a private
#     copy made by tolvane-setup in a scratch HOME and started from the menu
#     entry's command in Xvfb, ended by SIGTERM, then removed and purged.
# Needs root (or sudo) for apt-get. Ends what it started by pid, and the
# Wine prefix's server with wineserver -k, however it exits.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD

pids=()
xvfb_pid=""
prefix=$root/build/pkg-windows/prefix
wine_started=no
installed=no
scratch=$(mktemp -d)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  [ $wine_started = no ] || WINEPREFIX=$prefix wineserver -k 2>/dev/null
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  [ $installed = no ] || $sudo apt-get purge -y -q tolvane >/dev/null 2>&1
  rm -rf "$scratch"
  if [ $status -eq 0 ]; then echo "packaging: passed"; else echo "packaging: FAILED"; fi
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

wait_until() {
  local limit=$1; shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# The log's messages, without the time stamps and the CR.
messages() { sed -e 's/^[0-9][0-9]:[0-9][0-9]\.[0-9][0-9] -> //' -e 's/\r$//' "$1" 2>/dev/null; }
log_has() { messages "$1" | grep -qxF -- "$2"; }
ended() { ! kill -0 "$1" 2>/dev/null; }

# --- Build ---------------------------------------------------------------
version=$(sed -n 's/^project(Tolvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt"
scripts/package >"$scratch/package.log" 2>&1 || { cat "$scratch/package.log"; fail "scripts/package failed"; }
deb=$root/build/packages/tolvane_${version}_amd64.deb
zip=$root/build/packages/tolvane-${version}-windows-x64.zip
[ -f "$deb" ] || fail "no $deb"
[ -f "$zip" ] || fail "no $zip"
note "built $(basename "$deb") ($(stat -c %s "$deb") bytes), $(basename "$zip") ($(stat -c %s "$zip") bytes)"

# --- The zip -------------------------------------------------------------
unpacked=$root/build/pkg-windows/zip-test
rm -rf "$unpacked"
python3 - "$zip" "$unpacked" "$version" <<'EOF' || fail "the zip's contents"
import sys, zipfile
path, dest, version = sys.argv[1:]
z = zipfile.ZipFile(path)
names = sorted(z.namelist())
want = ['Tolvane/', 'Tolvane/README.txt', 'Tolvane/tolvane.exe', 'Tolvane/tolvane.ini']
assert names == want, 'the zip holds %s, not %s' % (names, want)
for text in ('Tolvane/README.txt', 'Tolvane/tolvane.ini'):
    data = z.read(text)
    assert data.replace(b'\r\n', b'').count(b'\n') == 0 and data.endswith(b'\r\n'), text + ': not CR LF throughout'
assert z.read('Tolvane/tolvane.ini') == open('examples/windows/tolvane.ini', 'rb').read(), 'tolvane.ini is not the example'
readme = z.read('Tolvane/README.txt').decode('ascii')
for words in ('Tolvane ' + version, 'shell:startup', 'tolvane.ini', 'Tolvane.log'):
    assert words in readme, 'README.txt does not mention ' + words
z.extractall(dest)
EOF
exe=$unpacked/Tolvane/tolvane.exe

# The version resource, as Explorer's Properties show it.
python3 - "$exe" "$version" <<'EOF' || fail "the exe's version resource"
import struct, sys

def version_strings(path):
    """The StringFileInfo values and the fixed file version of a PE's RT_VERSION resource."""
    data = open(path, 'rb').read()
    pe, = struct.unpack_from('<I', data, 0x3C)
    assert data[pe:pe + 4] == b'PE\0\0', 'not a PE file'
    nsections, = struct.unpack_from('<H', data, pe + 6)
    optsize, = struct.unpack_from('<H', data, pe + 20)
    opt = pe + 24
    ddir = opt + (112 if struct.unpack_from('<H', data, opt)[0] == 0x20B else 96)
    rsrc_rva, = struct.unpack_from('<I', data, ddir + 2 * 8)
    sections = [struct.unpack_from('<IIII', data, opt + optsize + 40 * i + 8) for i in range(nsections)]

    def offset(rva):
        for vsize, va, rawsize, rawptr in sections:
            if va <= rva < va + max(vsize, rawsize):
                return rva - va + rawptr
        raise ValueError('address outside the sections')

    base = offset(rsrc_rva)

    def entries(directory):
        named, ids = struct.unpack_from('<HH', data, base + directory + 12)
        return [struct.unpack_from('<II', data, base + directory + 16 + 8 * i) for i in range(named + ids)]

    target = dict(entries(0))[16]                     # RT_VERSION
    while target & 0x80000000:                        # first name, first language
        target = entries(target & 0x7FFFFFFF)[0][1]
    rva, size = struct.unpack_from('<II', data, base + target)
    block = data[offset(rva):offset(rva) + size]

    def nodes(pos, end):
        """(key, value bytes, children start, node end) of each node in [pos, end)."""
        while pos + 6 <= end:
            length, vlen, vtype = struct.unpack_from('<HHH', block, pos)
            if length == 0:
                return
            key_end = pos + 6
            while block[key_end:key_end + 2] != b'\0\0':
                key_end += 2
            value = (key_end + 2 + 3) & ~3
            vbytes = vlen * 2 if vtype == 1 else vlen
            yield (block[pos + 6:key_end].decode('utf-16-le'), block[value:value + vbytes],
                   (value + vbytes + 3) & ~3, pos + length)
            pos = (pos + length + 3) & ~3

    (key, fixed, children, end), = nodes(0, len(block))
    assert key == 'VS_VERSION_INFO', key
    signature, _, ms, ls = struct.unpack_from('<4I', fixed)
    assert signature == 0xFEEF04BD, 'no fixed file information'
    found = {'FixedFileVersion': '%d.%d.%d.%d' % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)}
    for key, _, tables, tables_end in nodes(children, end):
        if key == 'StringFileInfo':
            for _, _, strings, strings_end in nodes(tables, tables_end):
                for name, value, _, _ in nodes(strings, strings_end):
                    found[name] = value.decode('utf-16-le').rstrip('\0')
    return found

path, version = sys.argv[1:]
found = version_strings(path)
want = {'FixedFileVersion': version + '.0', 'FileVersion': version, 'ProductVersion': version,
        'ProductName': 'Tolvane', 'OriginalFilename': 'tolvane.exe'}
wrong = {k: found.get(k) for k, v in want.items() if found.get(k) != v}
assert not wrong, 'wrong version fields %s in %s' % (wrong, found)
EOF

# Nothing but the system's DLLs: the zip holds no other.
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
[ -n "$imports" ] || fail "cannot read the exe's imports"
others=$(grep -vxE 'kernel32\.dll|user32\.dll|gdi32\.dll|comctl32\.dll|advapi32\.dll|shell32\.dll|msvcrt\.dll|api-ms-win-crt-[a-z0-9-]+\.dll' <<<"$imports")
[ -z "$others" ] || fail "tolvane.exe needs DLLs that Windows lacks: $others"
note "zip: four files, CR LF texts, version $version, imports $(tr '\n' ' ' <<<"$imports")"

# --- The .deb's control data and files -------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tolvane ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
depended=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for library in libfltk1.3 libx11-6 libxcb1 libstdc++6 libc6; do
  grep -qxF "$library" <<<"$depended" || fail "Depends lacks $library: $depends"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/xdg/autostart/tolvane.desktop ||
  fail "the autostart entry is not a conffile"
contents=$(dpkg-deb -c "$deb" | awk '{print $1, $NF}')
for entry in \
  "-rwxr-xr-x ./usr/lib/tolvane/tolvane" \
  "-rwxr-xr-x ./usr/bin/tolvane-setup" \
  "-rw-r--r-- ./usr/share/tolvane/tolvane.ini" \
  "-rw-r--r-- ./usr/share/doc/tolvane/README.md" \
  "-rw-r--r-- ./usr/share/doc/tolvane/tolvane.ini" \
  "-rw-r--r-- ./usr/share/applications/tolvane.desktop" \
  "-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/tolvane.png" \
  "-rw-r--r-- ./etc/xdg/autostart/tolvane.desktop"; do
  grep -qxF -- "$entry" <<<"$contents" || fail "the .deb lacks $entry"
done
# Nothing where the program would try to write its log.
grep -q ' ./usr/bin/tolvane$' <<<"$contents" && fail "the .deb puts the program in /usr/bin"

# --- Installed -------------------------------------------------------------
note "installing $(basename "$deb")"
installed=yes
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get install failed"; }
missing=$(ldd /usr/lib/tolvane/tolvane | grep "not found")
[ -z "$missing" ] || fail "libraries not found: $missing"
grep -qx 'Hidden=true' /etc/xdg/autostart/tolvane.desktop || fail "the autostart entry is not off"
for entry in /usr/share/applications/tolvane.desktop /etc/xdg/autostart/tolvane.desktop; do
  grep -qx 'Exec=tolvane-setup --start' "$entry" || fail "$entry does not run tolvane-setup --start"
  grep -qx 'Icon=tolvane' "$entry" || fail "$entry has no Icon=tolvane"
done

# The private copy, in a scratch HOME, with the autostart turned on.
home=$scratch/home
mkdir -p "$home"
copy=$home/.local/share/tolvane
HOME=$home XDG_DATA_HOME='' XDG_CONFIG_HOME='' tolvane-setup --autostart >"$scratch/setup.out" 2>&1 ||
  { cat "$scratch/setup.out"; fail "tolvane-setup failed"; }
cmp -s /usr/lib/tolvane/tolvane "$copy/tolvane" || fail "the private copy is not the program"
[ -x "$copy/tolvane" ] || fail "the private copy cannot be run"
cmp -s /usr/share/tolvane/tolvane.ini "$copy/tolvane.ini" || fail "no example settings beside the copy"
grep -qF "$copy/tolvane.ini" "$scratch/setup.out" || fail "tolvane-setup did not say where the settings are"
autostart=$home/.config/autostart/tolvane.desktop
grep -qxF "Exec=\"$copy/tolvane\"" "$autostart" || fail "the autostart entry does not run the copy: $(cat "$autostart")"
grep -qx 'Hidden=false' "$autostart" || fail "the user's autostart entry is off"

# Run again: the program is refreshed, the user's settings stay.
printf 'TITLE=mine\r\n' >"$copy/tolvane.ini"
printf 'stale' >"$copy/tolvane"
HOME=$home tolvane-setup >/dev/null 2>&1 || fail "tolvane-setup failed the second time"
cmp -s /usr/lib/tolvane/tolvane "$copy/tolvane" || fail "a second run did not refresh the program"
[ "$(cat "$copy/tolvane.ini")" = $'TITLE=mine\r' ] || fail "a second run replaced the user's settings"
cp /usr/share/tolvane/tolvane.ini "$copy/tolvane.ini"

# A directory whose name needs quoting in a desktop entry: the entry's
# Exec value, read back by the desktop entry rules, names the copy.
odd=$scratch/odd\ \"dir\"\ \$HOME\ back\\slash\ 100%\ \'q\'
HOME=$home tolvane-setup --autostart "$odd" >/dev/null 2>&1 || fail "tolvane-setup into $odd failed"
[ -x "$odd/tolvane" ] || fail "no copy in $odd"
python3 - "$autostart" "$odd/tolvane" <<'EOF' || fail "the Exec value for $odd"
import sys
entry, want = sys.argv[1:]
value = next(l[5:] for l in open(entry, encoding='utf-8').read().split('\n') if l.startswith('Exec='))
# The string rules first: \s \n \t \r \\ and no other escape.
text, i = '', 0
escapes = {'s': ' ', 'n': '\n', 't': '\t', 'r': '\r', '\\': '\\'}
while i < len(value):
    if value[i] == '\\':
        assert value[i + 1:i + 2] in escapes, 'an invalid escape in Exec=' + value
        text += escapes[value[i + 1]]
        i += 2
    else:
        text += value[i]
        i += 1
# Then the Exec rules: words, double quotes with \" \` \$ \\ inside, %% for %.
words, word, quoted, i, in_word = [], '', False, 0, False
while i < len(text):
    c = text[i]
    if quoted:
        if c == '\\' and i + 1 < len(text) and text[i + 1] in '"`$\\':
            word += text[i + 1]; i += 1
        elif c == '"':
            quoted = False
        else:
            word += c
    elif c == '"':
        quoted = in_word = True
    elif c == ' ':
        if in_word: words.append(word)
        word, in_word = '', False
    else:
        word += c; in_word = True
    i += 1
assert not quoted, 'an open quote in ' + value
if in_word: words.append(word)
# %% is a per cent sign; any other % is a field code, which this entry has none of.
def per_cent(word):
    assert '%' not in word.replace('%%', ''), 'a field code in Exec=' + value
    return word.replace('%%', '%')
words = [per_cent(w) for w in words]
assert words == [want], 'Exec=%s reads as %r, not [%r]' % (value, words, want)
EOF
HOME=$home tolvane-setup "$scratch/tab$(printf '\t')name" >/dev/null 2>&1 && fail "a name with a tab was taken"
[ -e "$scratch/tab$(printf '\t')name" ] && fail "a refused name was made"
note "tolvane-setup: copy, settings, autostart entry, refresh, quoting"

# --- Started from the menu entry's command ---------------------------------
read -r display xvfb_pid < <(scripts/start-xvfb "$scratch/xvfb.log") || fail "Xvfb did not start"
export DISPLAY=":$display"
(cd / && HOME=$home exec tolvane-setup --start </dev/null >"$scratch/linux.out" 2>&1) &
linux_pid=$!
pids+=("$linux_pid")
wait_until 20 log_has "$copy/Tolvane.log" "Loaded Settings" ||
  { cat "$scratch/linux.out"; fail "the private copy did not load its settings: $(messages "$copy/Tolvane.log")"; }
[ "$(readlink "/proc/$linux_pid/exe")" = "$copy/tolvane" ] || fail "tolvane-setup --start did not become the copy"
kill -TERM "$linux_pid"
wait_until 10 ended "$linux_pid" || fail "Tolvane did not end on SIGTERM"
[ "$(messages "$copy/Tolvane.log" | tr '\n' '|')" = "Started|Loaded Settings|Stopped|" ] ||
  fail "the private copy's log: $(messages "$copy/Tolvane.log")"
note "the private copy ran from tolvane-setup --start and logged Started, Loaded Settings, Stopped"

# --- Removed ---------------------------------------------------------------
$sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q tolvane >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get remove failed"; }
if [ -e /usr/lib/tolvane/tolvane ] || [ -e /usr/bin/tolvane-setup ]; then fail "files left after remove"; fi
[ -f /etc/xdg/autostart/tolvane.desktop ] || fail "remove took the conffile"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q tolvane >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get purge failed"; }
installed=no
[ ! -e /etc/xdg/autostart/tolvane.desktop ] || fail "purge left the autostart entry"
[ -x "$copy/tolvane" ] || fail "removing the package took the user's copy"
note "removed (autostart entry kept as a conffile) and purged"

# --- The zip's exe under Wine ----------------------------------------------
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
wine_started=yes
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  note "preparing the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  timeout 240 wineboot -i >"$scratch/wineboot.log" 2>&1 || { cat "$scratch/wineboot.log"; fail "wineboot failed"; }
fi
# Started from elsewhere: it reads and writes beside itself.
rm -f "$unpacked/Tolvane/Tolvane.log"
(cd / && exec wine "$exe" >"$scratch/wine.out" 2>&1) &
pids+=($!)
winlog=$unpacked/Tolvane/Tolvane.log
wait_until 120 log_has "$winlog" "Loaded Settings" ||
  { cat "$scratch/wine.out"; fail "tolvane.exe did not load its settings: $(messages "$winlog")"; }
[ "$(messages "$winlog" | tr '\n' '|')" = "Started|Loaded Settings|" ] || fail "tolvane.exe's log: $(messages "$winlog")"
grep -qv $'\r$' "$winlog" && fail "tolvane.exe's log has a line without CR LF"
note "tolvane.exe from the zip logged Started, Loaded Settings beside itself"
