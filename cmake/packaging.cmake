# Install rules and the packages: a .deb on Linux, a .zip on Windows.
#
#   cmake --build <dir> --target package    (scripts/package builds both)
#
# Tolvane reads tolvane.ini and writes Tolvane.log beside its executable,
# so an installed program is a master copy: on Linux it goes to a private
# directory (/usr/lib/tolvane) and tolvane-setup copies it to where the
# user can write; on Windows the zip is unpacked to a writable folder.
if(NOT TARGET tolvane)
  return()
endif()

set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "Tolvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Watchdog that keeps a set of windowed programs running")
set(CPACK_PACKAGE_CONTACT "Tolvane Developers <developers@tolvane.invalid>")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

if(WIN32)
  # Everything sits in one folder, as it runs: the zip holds Tolvane\ with
  # the program, its example settings, the readme, the license and the
  # notices of the libraries linked into the exe.
  install(TARGETS tolvane RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/windows/tolvane.ini DESTINATION .)
  # CR LF whatever the checkout did to the line ends: Notepad before
  # Windows 10 shows a LF-only file as one line.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
                 ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
  # windows_text(SOURCE NAME): SOURCE as it stands, with CR LF line ends
  # (NEWLINE_STYLE leaves a substituted text's line ends alone).
  function(windows_text source name)
    file(READ ${source} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/${name} CONTENT "@text@" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  endfunction()
  windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
  windows_text(${PROJECT_SOURCE_DIR}/packaging/windows/NOTICES.txt NOTICES.txt)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt ${CMAKE_BINARY_DIR}/packaging/LICENSE.txt
                ${CMAKE_BINARY_DIR}/packaging/NOTICES.txt DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tolvane-${PROJECT_VERSION}-windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGING_INSTALL_PREFIX /Tolvane)
else()
  set(pkg ${PROJECT_SOURCE_DIR}/packaging/linux)
  set(made ${CMAKE_BINARY_DIR}/packaging)
  # The master copy and the example settings that tolvane-setup copies.
  install(TARGETS tolvane RUNTIME DESTINATION lib/tolvane)
  # Stripped as Debian strips a program: also of the compilers' names.
  install(CODE "set(tolvane_strip \"${CMAKE_STRIP}\")")
  install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND "${tolvane_strip}" --remove-section=.comment --remove-section=.note
                              "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/tolvane/tolvane"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
  ]])
  install(FILES ${PROJECT_SOURCE_DIR}/examples/linux/tolvane.ini DESTINATION share/tolvane)
  configure_file(${pkg}/tolvane-setup ${made}/tolvane-setup @ONLY)   # its --version
  install(PROGRAMS ${made}/tolvane-setup DESTINATION bin)
  include(${CMAKE_CURRENT_LIST_DIR}/debian_docs.cmake)
  install(FILES ${pkg}/tolvane.desktop DESTINATION share/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/tolvane.png DESTINATION share/icons/hicolor/32x32/apps)
  # The GNOME Shell extension that shows Tolvane the native Wayland windows
  # there, one copy per loader, which tolvane-setup puts in place for the user.
  include(${CMAKE_CURRENT_LIST_DIR}/gnome_shell_extension.cmake)
  install(DIRECTORY ${GNOME_EXTENSION_DIR}/ DESTINATION share/tolvane/gnome-shell)
  # Off until the user turns it on (tolvane-setup --autostart). Under the
  # prefix /usr (the package) it goes to /etc, under any other to its etc/,
  # decided when installing so that "cmake --install --prefix" stays inside.
  install(CODE "set(autostart_entry \"${pkg}/autostart/tolvane.desktop\")")
  install(CODE [[
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
      set(sysconf /etc)
    else()
      set(sysconf ${CMAKE_INSTALL_PREFIX}/etc)
    endif()
    file(INSTALL DESTINATION "${sysconf}/xdg/autostart" TYPE FILE FILES "${autostart_entry}")
  ]])
  # Also here, for reading: images often leave /usr/share/doc out.
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/examples/linux/tolvane.ini
          DESTINATION share/doc/tolvane)
  # The pages that README.md links to, where its links lead.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION share/doc/tolvane/docs)

  set(CPACK_GENERATOR DEB)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)    # tolvane_1.0.0_amd64.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The long description; CPack puts the summary above it and indents it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Every ten seconds Tolvane looks for each watched window caption among the
desktop's top-level windows; when one is missing it starts that program
again, waits until its window is back, shows the progress in its own small
window and writes every step to Tolvane.log beside itself.

Run tolvane-setup to make a private copy with its settings file.")
  # The library packages come from what the program links (dpkg-shlibdeps),
  # so they follow the release it is built on.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # xclock, which the example settings watch.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS x11-apps)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # A file under /etc is the administrator's: kept on upgrade when edited.
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "/etc/xdg/autostart/tolvane.desktop\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()

include(CPack)
