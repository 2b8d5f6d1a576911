#!/usr/bin/env bash
# Builds the Windows program with toolchains other than the cross preset,
# as far as this Linux machine can stand in for them:
#   native-mingw  the MinGW-w64 compilers under their Windows names, found
#                 on PATH, without the preset's sysroot, emulator and flags
#   clang-mingw   Clang, lld and llvm-windres for the MinGW-w64 target
#   rc            tolvane.rc through llvm-rc, which reads resource scripts
#                 as the Windows SDK's rc.exe does
# and reports what each configure, build and resulting exe shows. It checks
# no MSVC build: there is no MSVC compiler, library or SDK here.
#
#   cmake/toolchain-check/check.sh
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
root=$PWD
here=$root/cmake/toolchain-check
work=$root/build/toolchain-check
mkdir -p "$work"
status=0

# gcc.exe and friends, as a native MinGW has them on PATH.
bin=$work/bin
mkdir -p "$bin"
for pair in gcc.exe:x86_64-w64-mingw32-gcc-posix g++.exe:x86_64-w64-mingw32-g++-posix \
            windres.exe:x86_64-w64-mingw32-windres; do
  printf '#!/bin/sh\nexec %s "$@"\n' "${pair#*:}" >"$bin/${pair%%:*}"
  chmod +x "$bin/${pair%%:*}"
done

imports() {
  x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\tDLL Name: //p' | tr '\n' ' '
}

try_toolchain() {
  local name=$1 dir=$work/$1
  rm -rf "$dir"
  echo "== $name"
  if ! PATH=$bin:$PATH cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
      --toolchain "$here/$name.cmake" >"$dir.configure.log" 2>&1; then
    echo "   configure FAILED (see $dir.configure.log)"; status=1; return
  fi
  grep -E "^CMake (Warning|Error)" -A3 "$dir.configure.log" | sed 's/^/   /'
  if ! PATH=$bin:$PATH cmake --build "$dir" --target tolvane unit_tests >"$dir.build.log" 2>&1; then
    echo "   build FAILED (see $dir.build.log)"; grep -E "error|warning" "$dir.build.log" | head -n 10 | sed 's/^/   /'
    status=1; return
  fi
  echo "   built tolvane.exe ($(stat -c %s "$dir/tolvane.exe") bytes) and unit_tests.exe"
  echo "   tolvane.exe imports: $(imports "$dir/tolvane.exe")"
  local warnings
  warnings=$(grep -c "warning:" "$dir.build.log")
  echo "   compiler warnings: $warnings"
  # Paths of this machine that the build files hold.
  local linux_paths
  linux_paths=$(grep -oE "(^| |-I|-isystem )/usr/[^ ]*" "$dir/build.ninja" | sed 's/^ *//' | sort -u | head -n 5)
  [ -z "$linux_paths" ] || echo "   build.ninja names: $(tr '\n' ' ' <<<"$linux_paths")"
}

try_toolchain native-mingw
try_toolchain clang-mingw

# Resource script as rc.exe reads it; the generated headers come from the
# cross preset's build.
echo "== rc"
generated=$root/build/windows/src/platform/win32
if [ ! -f "$generated/tolvane_version.h" ]; then
  echo "   skipped: configure build/windows first (cmake --preset windows)"
elif llvm-rc-14 /nologo /I "$generated" /I src/platform/win32 /I /usr/x86_64-w64-mingw32/include \
    /FO "$work/tolvane.res" src/platform/win32/tolvane.rc >"$work/rc.log" 2>&1; then
  echo "   tolvane.rc compiles with llvm-rc ($(stat -c %s "$work/tolvane.res") bytes)"
else
  echo "   tolvane.rc FAILED with llvm-rc:"; sed 's/^/   /' "$work/rc.log"; status=1
fi
exit $status
