# Clang for the MinGW-w64 target with LLVM's linker and resource compiler:
# a second compiler family for the Windows build (as llvm-mingw ships).
# The C and C++ runtime come from Debian's MinGW-w64 GCC (posix threads),
# whose version-suffixed folder Clang does not find by itself; -pthread
# links winpthread as that GCC does unasked.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET x86_64-w64-windows-gnu)
set(CMAKE_CXX_COMPILER_TARGET x86_64-w64-windows-gnu)
set(CMAKE_RC_COMPILER llvm-windres-14)
execute_process(COMMAND x86_64-w64-mingw32-gcc-posix -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(gcc_dir "${libgcc}" DIRECTORY)
get_filename_component(gcc_version "${gcc_dir}" NAME)
set(CMAKE_CXX_FLAGS_INIT "-isystem /usr/lib/gcc/x86_64-w64-mingw32/${gcc_version}/include/c++ -isystem /usr/lib/gcc/x86_64-w64-mingw32/${gcc_version}/include/c++/x86_64-w64-mingw32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -pthread -L${gcc_dir}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld -pthread -L${gcc_dir}")
