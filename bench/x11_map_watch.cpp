// Notes when a window with a given caption is mapped: the moment a program's
// window is shown, for the start-up figure.
//
//   x11_map_watch CAPTION [TIMEOUT_MS]
// Prints "ready" once it watches, then the CLOCK_REALTIME microseconds at
// which a top-level window captioned CAPTION was mapped (or was given that
// caption while mapped), and ends. Status 1 after TIMEOUT_MS (default 60000).
// Meant for a desktop without a window manager, where top-level windows are
// the root's children.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

long long Now(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // windows that vanished

std::string Caption(Display* d, Window w, Atom netWmName) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::string text;
    for (Atom property : {netWmName, static_cast<Atom>(XA_WM_NAME)}) {
        if (XGetWindowProperty(d, w, property, 0, 4096, False, AnyPropertyType, &type, &format, &items, &after,
                               &data) == Success &&
            data && type != None && format == 8) {
            text.assign(reinterpret_cast<char*>(data), items);
            XFree(data);
            return text;
        }
        if (data) XFree(data);
        data = nullptr;
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: x11_map_watch CAPTION [TIMEOUT_MS]\n");
        return 2;
    }
    const std::string wanted = argv[1];
    const long long timeoutUs = (argc > 2 ? std::atoll(argv[2]) : 60000) * 1000;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x11_map_watch: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    std::printf("ready\n");
    std::fflush(stdout);

    std::set<Window> mapped;
    const long long deadline = Now(CLOCK_MONOTONIC) + timeoutUs;
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            Window candidate = 0;
            if (e.type == CreateNotify && e.xcreatewindow.parent == root) {
                XSelectInput(d, e.xcreatewindow.window, PropertyChangeMask);
            } else if (e.type == MapNotify && e.xmap.event == root) {
                mapped.insert(e.xmap.window);
                candidate = e.xmap.window;
            } else if (e.type == UnmapNotify && e.xunmap.event == root) {
                mapped.erase(e.xunmap.window);
            } else if (e.type == PropertyNotify && mapped.count(e.xproperty.window) &&
                       (e.xproperty.atom == netWmName || e.xproperty.atom == XA_WM_NAME)) {
                candidate = e.xproperty.window;
            }
            if (candidate) {
                const long long at = Now(CLOCK_REALTIME);
                if (Caption(d, candidate, netWmName) == wanted) {
                    std::printf("%lld\n", at);
                    return 0;
                }
            }
        }
        const long long left = deadline - Now(CLOCK_MONOTONIC);
        if (left <= 0) {
            std::fprintf(stderr, "x11_map_watch: no window \"%s\" was mapped\n", wanted.c_str());
            return 1;
        }
        pollfd fd = {ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left / 1000) + 1);
    }
}
