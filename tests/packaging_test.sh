#!/usr/bin/env bash
# Builds both packages (scripts/package) and uses them as a user would:
#   the zip: its files, their line ends, the exe's version and imports, and
#     the exe started under Wine from the unpacked folder;
#   the .deb: lintian's verdict, its control data and files (copyright,
#     changelog, manual pages), installed with apt-get, tolvane-setup's
#     --version and --help, a private copy made by tolvane-setup in a
#     scratch HOME and started from the menu entry's command in Xvfb, where
#     it starts the example's program, ended by SIGTERM, then removed and
#     purged.
# With --as-built it packs the presets' build folders as they are, as
# ./test's stages have built them (scripts/package --as-built).
# Needs root (or sudo) for apt-get. Ends what it started by pid, and the
# Wine prefix's server with wineserver -k, however it exits. The checks of
# the zip, the exe's version resource, a desktop entry's Exec= value and
# the copyright file are tools/check_zip.py, tools/pe_version.py,
# tools/desktop_exec.py and tools/check_copyright.py.
cd "$(dirname "$0")/.." || exit 1
source tests/e2e/common.sh
root=$PWD

pids=()
state=$root/build/package-test  # the zip unpacked, and its Wine prefix
prefix=$state/prefix
wine_started=no
installed=no
scratch=$(mktemp -d)
WORK=$scratch  # the display's and Wine's files
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
# apt-get ARGS...: waits for other users of the package system (up to 10
# minutes) rather than failing at once.
apt() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"; }

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  [ $wine_started = no ] || stop_wineserver
  stop_xvfb
  [ $installed = no ] || apt purge tolvane >/dev/null 2>&1
  rm -rf "$scratch"
  if [ $status -eq 0 ]; then echo "packaging: passed"; else echo "packaging: FAILED"; fi
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# log_in FILE MESSAGE: the log FILE holds MESSAGE.
log_in() { messages "$1" | grep -qxF -- "$2"; }

# --- Build ---------------------------------------------------------------
version=$(sed -n 's/^project(Tolvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt"
scripts/package "$@" >"$scratch/package.log" 2>&1 || { cat "$scratch/package.log"; fail "scripts/package failed"; }
deb=$root/build/packages/tolvane_${version}_amd64.deb
zip=$root/build/packages/tolvane-${version}-windows-x64.zip
[ -f "$deb" ] || fail "no $deb"
[ -f "$zip" ] || fail "no $zip"
note "built $(basename "$deb") ($(stat -c %s "$deb") bytes), $(basename "$zip") ($(stat -c %s "$zip") bytes)"

# --- The zip -------------------------------------------------------------
unpacked=$state/zip
rm -rf "$unpacked"
python3 tools/check_zip.py "$zip" "$unpacked" "$version" || fail "the zip's contents"
exe=$unpacked/Tolvane/tolvane.exe

# The version resource, as Explorer's Properties show it.
python3 tools/pe_version.py "$exe" "$version" || fail "the exe's version resource"

# Nothing but the system's DLLs: the zip holds no other.
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
[ -n "$imports" ] || fail "cannot read the exe's imports"
others=$(grep -vxE 'kernel32\.dll|user32\.dll|gdi32\.dll|comctl32\.dll|advapi32\.dll|shell32\.dll|msvcrt\.dll|api-ms-win-crt-[a-z0-9-]+\.dll' <<<"$imports")
[ -z "$others" ] || fail "tolvane.exe needs DLLs that Windows lacks: $others"
note "zip: six files, CR LF texts, version $version, imports $(tr '\n' ' ' <<<"$imports")"

# --- The .deb's control data and files -------------------------------------
# Debian's checks, with the informational and pedantic ones: among those
# are the hardening flags, the strip and the desktop entry's keywords.
lintian --pedantic -I --fail-on error,warning,info,pedantic "$deb" >"$scratch/lintian.out" 2>&1 ||
  fail "lintian: $(cat "$scratch/lintian.out")"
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
  "-rw-r--r-- ./usr/share/doc/tolvane/copyright" \
  "-rw-r--r-- ./usr/share/doc/tolvane/changelog.gz" \
  "-rw-r--r-- ./usr/share/man/man1/tolvane.1.gz" \
  "-rw-r--r-- ./usr/share/man/man1/tolvane-setup.1.gz" \
  "-rw-r--r-- ./usr/share/applications/tolvane.desktop" \
  "-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/tolvane.png" \
  "-rw-r--r-- ./etc/xdg/autostart/tolvane.desktop" \
  "-rw-r--r-- ./usr/share/tolvane/gnome-shell/gnome-42/window-titles@tolvane/extension.js" \
  "-rw-r--r-- ./usr/share/tolvane/gnome-shell/gnome-42/window-titles@tolvane/metadata.json" \
  "-rw-r--r-- ./usr/share/tolvane/gnome-shell/gnome-45/window-titles@tolvane/extension.js" \
  "-rw-r--r-- ./usr/share/tolvane/gnome-shell/gnome-45/window-titles@tolvane/metadata.json"; do
  grep -qxF -- "$entry" <<<"$contents" || fail "the .deb lacks $entry"
done
# Nothing where the program would try to write its log.
grep -q ' ./usr/bin/tolvane$' <<<"$contents" && fail "the .deb puts the program in /usr/bin"
files=$scratch/deb
dpkg-deb -x "$deb" "$files"
doc=$files/usr/share/doc/tolvane
[ "$(zcat "$doc/changelog.gz" | head -n 1)" = "tolvane ($version) unstable; urgency=medium" ] ||
  fail "the changelog's newest entry: $(zcat "$doc/changelog.gz" | head -n 1)"
# The copyright file's license is the project's, word for word.
python3 tools/check_copyright.py "$doc/copyright" LICENSE || fail "the copyright file"
# Each program that the example settings start comes with the package:
# from a package that it depends on or recommends.
wanted=$(tr ',|' '\n\n' <<<"$depends, $(field Recommends)" | awk '{print $1}')
for word in $(tr -d '\r' <examples/linux/tolvane.ini | sed -n 's/^PROGRAM=\([^ ]*\).*/\1/Ip'); do
  path=$(command -v "$word") || fail "the example's program $word is not installed here"
  owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | cut -d : -f 1)
  [ -n "$owner" ] || owner=$(dpkg -S "$path" | cut -d : -f 1)
  grep -qxF -- "$owner" <<<"$wanted" ||
    fail "the example starts $word, from $owner, which the .deb neither depends on nor recommends"
done
note "lintian clean; copyright, changelog $version, manual pages; the example's programs come with it"

# --- Installed -------------------------------------------------------------
# The system has one tolvane package: one test at a time installs and
# removes it (another clone's test may run beside this one).
lock=/run/lock
[ -d "$lock" ] && [ -w "$lock" ] || lock=${TMPDIR:-/tmp}
exec 9>>"$lock/tolvane-packaging-test.lock"
flock -w 900 9 || fail "another packaging test held $lock/tolvane-packaging-test.lock for 15 minutes"
note "installing $(basename "$deb")"
installed=yes
apt install "$deb" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get install failed"; }
missing=$(ldd /usr/lib/tolvane/tolvane | grep "not found")
[ -z "$missing" ] || fail "libraries not found: $missing"
grep -qx 'Hidden=true' /etc/xdg/autostart/tolvane.desktop || fail "the autostart entry is not off"
for page in tolvane tolvane-setup; do
  [ "$(man -w "$page" 2>/dev/null)" = "/usr/share/man/man1/$page.1.gz" ] || fail "man finds no $page(1)"
done

# tolvane-setup --version, and --help with every option that it takes and
# its manual page describes.
said=$(tolvane-setup --version) || fail "tolvane-setup --version failed: $said"
expect "tolvane-setup --version" "$said" "tolvane-setup $version"
tolvane-setup --help >"$scratch/help.out" 2>&1 || fail "tolvane-setup --help failed: $(cat "$scratch/help.out")"
options() { grep -oE -- '(^|[ ,|(])--?[a-z-]*' | grep -oE -- '--?[a-z-]*' | sort -u | tr '\n' ' '; }
taken=$(sed -nE 's/^ +((-[a-z] \| )?--[a-z-]*)\).*/\1/p' /usr/bin/tolvane-setup | options)
helped=$(sed -n '/^Options:/,/^$/p' "$scratch/help.out" | grep -E '^  -' | options)
described=$(zcat /usr/share/man/man1/tolvane-setup.1.gz | sed -n '/^\.SH OPTIONS/,/^\.SH /p' | grep -E '^\.(B|BR) ' |
  sed 's/\\-/-/g' | options)
expect "the options of tolvane-setup --help" "$helped" "$taken"
expect "the options in tolvane-setup(1)" "$described" "$taken"
for entry in /usr/share/applications/tolvane.desktop /etc/xdg/autostart/tolvane.desktop; do
  grep -qx 'Exec=tolvane-setup --start' "$entry" || fail "$entry does not run tolvane-setup --start"
  grep -qx 'Icon=tolvane' "$entry" || fail "$entry has no Icon=tolvane"
done
# The installed README's links lead to the pages and pictures installed beside it.
python3 tools/check_doc_links.py /usr/share/doc/tolvane >"$scratch/links.out" ||
  fail "links in /usr/share/doc/tolvane lead nowhere: $(cat "$scratch/links.out")"

# The private copy, in a scratch HOME, with the autostart turned on.
# GNOME's settings stay in tolvane-setup's memory: a session bus of the
# machine's desktop would otherwise enable the extension there.
export GSETTINGS_BACKEND=memory
home=$scratch/home
mkdir -p "$home"
copy=$home/.local/share/tolvane
HOME=$home XDG_DATA_HOME='' XDG_CONFIG_HOME='' tolvane-setup --autostart >"$scratch/setup.out" 2>&1 ||
  { cat "$scratch/setup.out"; fail "tolvane-setup failed"; }
# Where GNOME Shell is installed: the copy of the extension that fits it.
if command -v gnome-shell >/dev/null; then
  shell_major=$(gnome-shell --version | sed -n 's/^GNOME Shell \([0-9]*\).*/\1/p')
  flavour=gnome-45
  [ "$shell_major" -ge 45 ] || flavour=gnome-42
  extension=$home/.local/share/gnome-shell/extensions/window-titles@tolvane
  diff -r "/usr/share/tolvane/gnome-shell/$flavour/window-titles@tolvane" "$extension" >/dev/null ||
    fail "tolvane-setup did not install the $flavour copy of the GNOME Shell extension: $(cat "$scratch/setup.out")"
  grep -qF "GNOME Shell's extension: $extension (installed" "$scratch/setup.out" ||
    fail "tolvane-setup did not say where the extension is: $(cat "$scratch/setup.out")"
fi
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
python3 tools/desktop_exec.py "$autostart" "$odd/tolvane" || fail "the Exec value for $odd"
HOME=$home tolvane-setup "$scratch/tab$(printf '\t')name" >/dev/null 2>&1 && fail "a name with a tab was taken"
[ -e "$scratch/tab$(printf '\t')name" ] && fail "a refused name was made"
note "tolvane-setup: copy, settings, autostart entry, refresh, quoting"

# --- Started from the menu entry's command ---------------------------------
# With the example settings: the first check, ten seconds after the start,
# starts the example's xclock (which ends with the display).
start_xvfb
(cd / && HOME=$home exec tolvane-setup --start </dev/null >"$scratch/linux.out" 2>&1) &
linux_pid=$!
pids+=("$linux_pid")
poll 20 log_in "$copy/Tolvane.log" "Loaded Settings" ||
  { cat "$scratch/linux.out"; fail "the private copy did not load its settings: $(messages "$copy/Tolvane.log")"; }
[ "$(readlink "/proc/$linux_pid/exe")" = "$copy/tolvane" ] || fail "tolvane-setup --start did not become the copy"
# The tick is ten seconds away; the rest is margin for a busy machine.
poll 60 eval 'messages "$copy/Tolvane.log" | grep -qE "^Restart(ed|( failed)) "' ||
  fail "the example's program was not started: $(messages "$copy/Tolvane.log")"
kill -TERM "$linux_pid"
poll 10 eval "! alive $linux_pid" || fail "Tolvane did not end on SIGTERM"
[ "$(messages "$copy/Tolvane.log" | tr '\n' '|')" = "Started|Loaded Settings|Restarting xclock|Restarted xclock|Stopped|" ] ||
  fail "the private copy's log: $(messages "$copy/Tolvane.log")"
note "the private copy ran from tolvane-setup --start, started the example's xclock and logged Stopped"

# --- Removed ---------------------------------------------------------------
apt remove tolvane >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get remove failed"; }
if [ -e /usr/lib/tolvane/tolvane ] || [ -e /usr/bin/tolvane-setup ]; then fail "files left after remove"; fi
[ -f /etc/xdg/autostart/tolvane.desktop ] || fail "remove took the conffile"
apt purge tolvane >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get purge failed"; }
installed=no
[ ! -e /etc/xdg/autostart/tolvane.desktop ] || fail "purge left the autostart entry"
[ -x "$copy/tolvane" ] || fail "removing the package took the user's copy"
note "removed (autostart entry kept as a conffile) and purged"

# --- The zip's exe under Wine ----------------------------------------------
wine_env "$prefix"
start_wineserver
wine_started=yes
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  note "preparing the Wine prefix $WINEPREFIX"
  make_wine_prefix
fi
# Started from elsewhere: it reads and writes beside itself.
rm -f "$unpacked/Tolvane/Tolvane.log"
(cd / && exec wine "$exe" >"$scratch/wine.out" 2>&1) &
pids+=($!)
winlog=$unpacked/Tolvane/Tolvane.log
poll 120 log_in "$winlog" "Loaded Settings" ||
  { cat "$scratch/wine.out"; fail "tolvane.exe did not load its settings: $(messages "$winlog")"; }
[ "$(messages "$winlog" | tr '\n' '|')" = "Started|Loaded Settings|" ] || fail "tolvane.exe's log: $(messages "$winlog")"
grep -qv $'\r$' "$winlog" && fail "tolvane.exe's log has a line without CR LF"
note "tolvane.exe from the zip logged Started, Loaded Settings beside itself"
