#include "platform/x11/x11_display.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/host_error.h"
#include "platform/x11/display_dpi.h"
#include "platform/x11/x_errors.h"

namespace {

// For the I/O error handler, which gets no context of its own.
std::string g_displayName;
void (*g_onLost)(void*) = nullptr;
void* g_onLostContext = nullptr;

int OnIoError(Display*) {
    if (g_onLost) g_onLost(g_onLostContext);
    ExitOnLostConnection();
}

}  // namespace

void OpenFltkDisplay(const std::string& name, void (*onLost)(void* context), void* context) {
    if (name.empty()) throw HostError(kErrorDisplay, "Cannot open the X display: DISPLAY is not set");
    // FLTK installs no error handler for a display that it is handed.
    InstallXErrorHandler();
    Display* display = XOpenDisplay(name.c_str());
    if (!display) throw HostError(kErrorDisplay, "Cannot open the X display \"" + name + "\"");
    g_displayName = DisplayString(display);
    g_onLost = onLost;
    g_onLostContext = context;
    const int fd = ConnectionNumber(display);
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);

    fl_open_display(display);
    XSetIOErrorHandler(OnIoError);
    // A write to a server that has gone fails with EPIPE and reaches the
    // handler above, which says so; SIGPIPE would end the program without
    // a word. (Started programs get every signal's default back.)
    signal(SIGPIPE, SIG_IGN);
}

int FltkConnectionFd() { return ConnectionNumber(fl_display); }

int FltkDisplayDpi() { return DisplayDpi(fl_display); }

std::string FltkDisplayName() { return g_displayName; }

void ExitOnLostConnection() {
    std::fflush(stdout);
    std::fprintf(stderr, "Tolvane: lost the connection to the X server %s\n", g_displayName.c_str());
    std::fflush(stderr);
    _exit(1);
}
