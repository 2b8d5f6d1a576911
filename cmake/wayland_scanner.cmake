# Runs wayland-scanner as `cmake -DSCANNER=... -DMODE=... -DXML=... -DOUT=...
# -P wayland_scanner.cmake` and passes on what it says, except its warning
# "since version not increasing": Debian's plasma-window-management.xml,
# which is not ours to mend, draws it three times for every file made.
execute_process(COMMAND "${SCANNER}" "${MODE}" "${XML}" "${OUT}" RESULT_VARIABLE status ERROR_VARIABLE said)
string(REGEX REPLACE "[^\n]*: warning: since version not increasing\n*" "" said "${said}")
if(NOT said STREQUAL "")
  message(NOTICE "${said}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wayland-scanner ${MODE} ${XML} failed (${status})")
endif()
