# What Debian asks of a package's documentation, from packaging/debian/ and
# packaging/man/: the copyright file; the changelog and the manual pages,
# compressed as Debian compresses them (gzip -9, no name or time stamp in
# the header, so that a rebuild makes the same files); and lintian's
# overrides, each with its reason.
set(debian_source ${PROJECT_SOURCE_DIR}/packaging/debian)
set(debian_made ${CMAKE_BINARY_DIR}/packaging/debian)
find_program(GZIP gzip REQUIRED)

# The changelog's newest entry is this version: the package says so.
file(STRINGS ${debian_source}/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^tolvane \\(([^)]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: its first line is no entry: ${newest}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog: its newest entry is ${CMAKE_MATCH_1}, "
                      "the project is ${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}")
endif()

# debian_gzip(SOURCE NAME): NAME.gz in the build folder, from SOURCE with
# the project's version put in for @PROJECT_VERSION@.
function(debian_gzip source name)
  configure_file(${source} ${debian_made}/${name} @ONLY)
  add_custom_command(OUTPUT ${debian_made}/${name}.gz
                     COMMAND ${GZIP} -9 -n -k -f ${debian_made}/${name}
                     DEPENDS ${debian_made}/${name} VERBATIM)
  list(APPEND debian_gzipped ${debian_made}/${name}.gz)
  set(debian_gzipped ${debian_gzipped} PARENT_SCOPE)
endfunction()

debian_gzip(${debian_source}/changelog changelog)
debian_gzip(${PROJECT_SOURCE_DIR}/packaging/man/tolvane.1 tolvane.1)
debian_gzip(${PROJECT_SOURCE_DIR}/packaging/man/tolvane-setup.1 tolvane-setup.1)
add_custom_target(debian_docs ALL DEPENDS ${debian_gzipped})

install(FILES ${debian_source}/copyright ${debian_made}/changelog.gz DESTINATION share/doc/tolvane)
install(FILES ${debian_made}/tolvane.1.gz ${debian_made}/tolvane-setup.1.gz DESTINATION share/man/man1)
install(FILES ${debian_source}/lintian-overrides DESTINATION share/lintian/overrides RENAME tolvane)
