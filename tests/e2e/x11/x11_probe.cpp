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

// A manager is the one client that selects SubstructureRedirect on the
// root; the root's attributes show the union of all clients' selections.
// Only looked at, never tried: trying would hold the redirect for a moment
// and could turn away a manager that starts at that moment.
int WaitForManager(Display* d, long timeoutMs) {
    for (long waited = 0; waited <= timeoutMs; waited += 20) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(d, DefaultRootWindow(d), &attributes) &&
            (attributes.all_event_masks & SubstructureRedirectMask))
            return 0;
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
