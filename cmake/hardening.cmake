# Debian's hardening for the Linux program, in every build of it, since the
# .deb is made from the same build that ./run starts and ./test tests: the
# flags that dpkg-buildflags gives with every hardening feature on (the
# stack protector, fortified calls, full RELRO with -z now; Debian's
# compilers make position-independent executables already). Off in the
# sanitizer builds, whose checks the fortified calls would go around.
option(TOLVANE_HARDENING "Build the Linux program with Debian's hardening flags" ON)
if(TOLVANE_HARDENING AND NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  # Fortified calls need an optimising build.
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
