// A program for Tolvane to watch: opens one top-level window with the
// caption given, after a delay or never, and lives until it is closed.
//
//   x11_target [options]
//     --title TEXT        the caption (set as _NET_WM_NAME in UTF-8 and as
//                         WM_NAME: Latin-1 STRING when it fits, else
//                         UTF8_STRING)
//     --title-file FILE   the caption from FILE, for one longer than an
//                         argument may be
//     --wm-name-only      leave _NET_WM_NAME unset
//     --delay MS          open the window MS ms after the start (default 0)
//     --never             never open a window
//     --unmapped          create the window but never map it
//     --withdraw-after MS withdraw the window MS ms after the start, as a
//                         program that hides in a tray does
//     --override-redirect a window that bypasses the window manager
//     --child TEXT        also give it a child window captioned TEXT
//     --rename-after MS TEXT   change the caption after MS ms
//     --close-after MS    end MS ms after the start
//     --exit              end at once
//     --log FILE          append "started <pid>" to FILE at the start
//     --window-id ID      make the window with the id ID (decimal or 0x
//                         hex), as a client whose ids before it went to
//                         other resources: connects again until the
//                         server gives it the range of ids that holds ID,
//                         for up to 5 s, else ends with status 3
// It ends when the window manager or anyone else sends WM_DELETE_WINDOW.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <cstring>
#include <string>

namespace {

long NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// UTF-8 to Latin-1, when every character fits.
bool ToLatin1(const std::string& utf8, std::string& latin1) {
    latin1.clear();
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = utf8[i];
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            latin1 += static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

void SetCaption(Display* d, Window w, const std::string& caption, bool netName) {
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    if (netName)
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(caption.data()), static_cast<int>(caption.size()));
    std::string latin1;
    if (ToLatin1(caption, latin1))
        XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
    else
        XChangeProperty(d, w, XA_WM_NAME, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(caption.data()), static_cast<int>(caption.size()));
}

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr, "x11_target: %s\n", why);
    std::exit(2);
}

// The display, on a connection whose range of ids holds `id` (when not 0).
// The server hands a range out again only once it has seen its client go,
// which may come a moment after that client has ended.
Display* OpenDisplayHolding(XID id) {
    for (const long deadline = NowMs() + 5000;;) {
        Display* d = XOpenDisplay(nullptr);
        if (!d) Usage("cannot open the display");
        const xcb_setup_t* setup = xcb_get_setup(XGetXCBConnection(d));
        if (!id || (id & ~setup->resource_id_mask) == setup->resource_id_base) return d;
        XCloseDisplay(d);
        if (NowMs() >= deadline) {
            std::fprintf(stderr, "x11_target: no connection was given the ids of 0x%lx\n", id);
            std::exit(3);
        }
        usleep(20000);
    }
}

}  // namespace

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Usage(("cannot read " + path).c_str());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int main(int argc, char** argv) {
    std::string title = "x11_target", child, renameTo, logFile;
    bool netName = true, never = false, unmapped = false, exitAtOnce = false, overrideRedirect = false;
    long delay = 0, renameAfter = -1, closeAfter = -1, withdrawAfter = -1;
    XID windowId = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) Usage(("missing value after " + a).c_str());
            return argv[++i];
        };
        if (a == "--title") title = next();
        else if (a == "--title-file") title = FileText(next());
        else if (a == "--wm-name-only") netName = false;
        else if (a == "--delay") delay = std::atol(next().c_str());
        else if (a == "--never") never = true;
        else if (a == "--unmapped") unmapped = true;
        else if (a == "--withdraw-after") withdrawAfter = std::atol(next().c_str());
        else if (a == "--override-redirect") overrideRedirect = true;
        else if (a == "--child") child = next();
        else if (a == "--rename-after") renameAfter = std::atol(next().c_str()), renameTo = next();
        else if (a == "--close-after") closeAfter = std::atol(next().c_str());
        else if (a == "--exit") exitAtOnce = true;
        else if (a == "--log") logFile = next();
        else if (a == "--window-id") windowId = std::strtoul(next().c_str(), nullptr, 0);
        else Usage(("unknown option " + a).c_str());
    }
    const long start = NowMs();

    if (!logFile.empty()) {
        const int fd = open(logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) Usage("cannot open the log");
        const std::string line = "started " + std::to_string(getpid()) + "\n";
        if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) Usage("cannot write the log");
        close(fd);
    }
    if (exitAtOnce) return 0;

    Display* d = OpenDisplayHolding(windowId);
    const Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    Window window = 0;
    bool renamed = false, withdrawn = false;

    for (;;) {
        const long now = NowMs() - start;
        if (closeAfter >= 0 && now >= closeAfter) break;
        if (!window && !never && now >= delay) {
            // Ids are handed out in turn, the next one readied after each
            // request: the ones before it are skipped.
            for (XID last = 0; windowId && last + 1 < windowId; XNoOp(d)) last = XAllocID(d);
            window = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 200, 80, 1, BlackPixel(d, 0),
                                         WhitePixel(d, 0));
            if (windowId && window != windowId) Usage("the window did not get the id asked for");
            if (overrideRedirect) {
                XSetWindowAttributes attributes = {};
                attributes.override_redirect = True;
                XChangeWindowAttributes(d, window, CWOverrideRedirect, &attributes);
            }
            SetCaption(d, window, title, netName);
            XClassHint hint = {const_cast<char*>("x11_target"), const_cast<char*>("X11_target")};
            XSetClassHint(d, window, &hint);
            Atom protocols[] = {deleteWindow};
            XSetWMProtocols(d, window, protocols, 1);
            if (!child.empty()) {
                Window inner = XCreateSimpleWindow(d, window, 5, 5, 50, 20, 0, 0, 0);
                SetCaption(d, inner, child, netName);
                XMapWindow(d, inner);
            }
            if (!unmapped) XMapWindow(d, window);
            XFlush(d);
        }
        if (window && !renamed && renameAfter >= 0 && now >= renameAfter) {
            SetCaption(d, window, renameTo, netName);
            XFlush(d);
            renamed = true;
        }

        if (window && !withdrawn && withdrawAfter >= 0 && now >= withdrawAfter) {
            XWithdrawWindow(d, window, DefaultScreen(d));
            XFlush(d);
            withdrawn = true;
        }

        while (XPending(d)) {
            XEvent event;
            XNextEvent(d, &event);
            if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
                XCloseDisplay(d);
                return 0;
            }
        }
        // Sleep until the next thing to do, or an event.
        long wait = 1000;
        auto until = [&](long at) {
            if (at >= 0 && at - now < wait) wait = at - now < 0 ? 0 : at - now;
        };
        if (!window && !never) until(delay);
        if (window && !renamed) until(renameAfter);
        if (window && !withdrawn) until(withdrawAfter);
        until(closeAfter);
        pollfd fd = {ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(wait));
    }
    XCloseDisplay(d);
    return 0;
}
