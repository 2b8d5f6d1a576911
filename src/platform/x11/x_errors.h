#pragma once
// X protocol errors, which Xlib hands to one handler for the whole process
// (every display of it: FLTK's and the window list's). Xlib's own handler
// ends the process at the first error; yet on a live desktop an error is
// mostly about a window that went away between two requests (the check
// window of a window manager that was killed, the source of a drag that
// ended), which is harmless. Tolvane's handler ignores every protocol
// error; with TOLVANE_X_ERRORS set in the environment it says so on stderr.
// The loss of the connection is not a protocol error: XSetIOErrorHandler's.
void InstallXErrorHandler();
