// What the end-to-end tests do to the desktop that xdotool does not.
//
//   x11_probe close WINDOW    asks WINDOW to close, as a window manager's
//                             close button does (WM_DELETE_WINDOW)
//   x11_probe wait-wm [MS]    returns once a window manager has taken the
//                             root window (status 1 after MS, default 10000)
#include <X11/Xlib.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool g_denied = false;

int RecordDenial(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) g_denied = true;
    return 0;
}

int Close(Display* d, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
    return 0;
}

// Only one client may select SubstructureRedirect on the root: the manager.
int WaitForManager(Display* d, long timeoutMs) {
    XSetErrorHandler(RecordDenial);
    for (long waited = 0; waited <= timeoutMs; waited += 20) {
        g_denied = false;
        XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
        XSync(d, False);
        if (g_denied) return 0;
        XSelectInput(d, DefaultRootWindow(d), NoEventMask);
        XSync(d, False);
        poll(nullptr, 0, 20);
    }
    std::fprintf(stderr, "x11_probe: no window manager after %ld ms\n", timeoutMs);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x11_probe: cannot open the display\n");
        return 2;
    }
    if (argc == 3 && std::strcmp(argv[1], "close") == 0)
        return Close(d, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "wait-wm") == 0)
        return WaitForManager(d, argc == 3 ? std::atol(argv[2]) : 10000);
    std::fprintf(stderr, "usage: x11_probe close WINDOW | wait-wm [MS]\n");
    return 2;
}
