# Tolvane's GNOME Shell extension, composed in the build folder, one copy
# for each way GNOME Shell loads extensions:
#   gnome-shell/gnome-42/<uuid>/   GNOME Shell 42-44, the imports style
#   gnome-shell/gnome-45/<uuid>/   GNOME Shell 45 and later, ES modules
# Each copy's extension.js is its loader's lines and then the code that
# both share (packaging/gnome-shell/windowTitles.js); tolvane-setup installs
# the copy that fits the user's GNOME Shell.
set(GNOME_EXTENSION_UUID window-titles@tolvane)
set(GNOME_EXTENSION_DIR ${CMAKE_BINARY_DIR}/gnome-shell)
set(GNOME_EXTENSION_SOURCE ${PROJECT_SOURCE_DIR}/packaging/gnome-shell)
# An integer, as GNOME Shell wants it: 1.2.3 is 10203.
math(EXPR GNOME_EXTENSION_VERSION
     "${PROJECT_VERSION_MAJOR} * 10000 + ${PROJECT_VERSION_MINOR} * 100 + ${PROJECT_VERSION_PATCH}")

# gnome_extension_copy(NAME LOADER VERSIONS...): NAME/<uuid>/ from the
# loader's file LOADER, for the GNOME Shell major versions VERSIONS.
function(gnome_extension_copy name loader)
  set(dir ${GNOME_EXTENSION_DIR}/${name}/${GNOME_EXTENSION_UUID})
  file(READ ${GNOME_EXTENSION_SOURCE}/${loader} loader_code)
  file(READ ${GNOME_EXTENSION_SOURCE}/windowTitles.js shared_code)
  # One pass of substitution: the code itself is copied as it stands.
  file(CONFIGURE OUTPUT ${dir}/extension.js CONTENT "@loader_code@\n@shared_code@" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${GNOME_EXTENSION_SOURCE}/${loader} ${GNOME_EXTENSION_SOURCE}/windowTitles.js)
  list(TRANSFORM ARGN PREPEND "\"")
  list(TRANSFORM ARGN APPEND "\"")
  string(JOIN ", " GNOME_SHELL_VERSIONS ${ARGN})
  configure_file(${GNOME_EXTENSION_SOURCE}/metadata.json.in ${dir}/metadata.json @ONLY)
endfunction()

gnome_extension_copy(gnome-42 extension-imports.js 42 43 44)
gnome_extension_copy(gnome-45 extension-module.js 45 46 47 48 49 50)
