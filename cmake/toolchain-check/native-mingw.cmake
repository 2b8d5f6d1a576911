# A native MinGW-w64 as on Windows (MSYS2, a standalone MinGW): the tools
# are found on PATH by their Windows names, with no sysroot, no emulator
# and no link flags of the cross preset. check.sh puts wrappers named so
# (gcc.exe, g++.exe, windres.exe) first on PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER gcc.exe)
set(CMAKE_CXX_COMPILER g++.exe)
set(CMAKE_RC_COMPILER windres.exe)
