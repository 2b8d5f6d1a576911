/*
 * Installs a process-wide Xlib error handler that returns instead of ending the process, and
 * prints the error only when an environment variable asks for it.
 */
#include "platform/x11/x_errors.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

int IgnoreError(Display* display, XErrorEvent* error) {
    const char* wanted = std::getenv("TOLVANE_X_ERRORS");
    // Set but empty counts as unset.
    if (!wanted || !*wanted) return 0;
    // XGetErrorText reads Xlib's own tables: no request, as a handler must.
    char text[128] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "Tolvane: X error ignored: %s, request %d.%d, resource 0x%lx\n", text,
                 error->request_code, error->minor_code, error->resourceid);
    std::fflush(stderr);
    return 0;
}

}  // namespace

void InstallXErrorHandler() { XSetErrorHandler(IgnoreError); }
