// What the end-to-end tests do to the desktop that xdotool does not.
//
//   x11_probe close WINDOW    asks WINDOW to close, as a window manager's
//                             close button does (WM_DELETE_WINDOW)
//   x11_probe wait-wm [MS]    returns once a window manager has taken the
//                             root window (status 1 after MS, default 10000)
//   x11_probe time-to-window TITLE PROGRAM [ARGS...]
//                             starts PROGRAM and prints the milliseconds until
//                             a top-level window titled TITLE is mapped, then
//                             its pid (without a window manager: it watches
//                             the root's own children)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <spawn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int TimeToWindow(Display* d, const char* title, char** argv) {
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    const double start = NowMs();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "x11_probe: cannot start %s\n", argv[0]);
        return 2;
    }
    for (;;) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type != MapNotify) continue;
        char* name = nullptr;
        if (XFetchName(d, event.xmap.window, &name) && name) {
            const bool match = std::strcmp(name, title) == 0;
            XFree(name);
            if (match) {
                std::printf("%.1f %d\n", NowMs() - start, static_cast<int>(pid));
                return 0;
            }
        }
    }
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
    if (argc >= 4 && std::strcmp(argv[1], "time-to-window") == 0) return TimeToWindow(d, argv[2], argv + 3);
    std::fprintf(stderr, "usage: x11_probe close WINDOW | wait-wm [MS] | time-to-window TITLE PROGRAM...\n");
    return 2;
}
