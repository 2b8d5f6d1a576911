// fault_x11_probe: finds Tolvane's windows and pings its event loop, on a
// desktop whose windows come and go all the time (where a tool that dies on
// the first BadWindow of a vanished window is no use).
//
//   fault_x11_probe forms          the shown main windows of Tolvane
//   fault_x11_probe boxes          the shown message boxes of Tolvane
//   fault_x11_probe ping WINDOW SECONDS [INTERVAL_MS]
//   fault_x11_probe gone-drag WINDOW
//
// forms and boxes print one window id a line; exit 0 when there is one.
// Both are top-level client windows of class "tolvane"; FLTK gives its
// message boxes that class too, and a fixed size (minimum = maximum),
// which the main window lacks.
//
// A ping is one drag-and-drop query (XdndEnter, XdndPosition) sent to
// WINDOW; an FLTK window answers XdndPosition with XdndStatus from its event
// loop, so the time to the answer is the time that the program takes to
// handle an event. Each ping then ends with XdndLeave. Pings run for
// SECONDS, one every INTERVAL_MS (default 200), each waiting up to 1000 ms.
// Prints "pings=N answered=A max_ms=M slow=S" (S: pings answered later than
// 1000 ms or not at all) and exits 0 when every ping was answered in time,
// 1 otherwise, 2 when WINDOW went away or on a usage error.
//
// gone-drag is a drag over WINDOW whose source has ended: XdndEnter (with
// more types than the message holds, which the target reads from the
// source) and XdndPosition, naming a window that was destroyed, so that
// the target's requests to the source fail with BadWindow.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr long kAnswerLimitMs = 1000;

bool g_badWindow = false;

// Windows vanish between a query and the next; that is no failure here.
int NoteError(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow) g_badWindow = true;
    return 0;
}

long NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

bool IsTolvane(Display* d, Window w) {
    XClassHint hint = {};
    if (!XGetClassHint(d, w, &hint)) return false;
    const bool ours = hint.res_name && std::strcmp(hint.res_name, "tolvane") == 0;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return ours;
}

bool IsShown(Display* d, Window w) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable;
}

bool HasFixedSize(Display* d, Window w) {
    XSizeHints hints = {};
    long supplied = 0;
    if (!XGetWMNormalHints(d, w, &hints, &supplied)) return false;
    return (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width &&
           hints.min_height == hints.max_height;
}

// Tolvane's shown windows among the root's children and, under a manager
// that reparents, their children.
std::vector<Window> Find(Display* d, bool boxes) {
    std::vector<Window> found;
    std::vector<Window> level = {DefaultRootWindow(d)};
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<Window> next;
        for (Window parent : level) {
            Window root = 0, up = 0, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(d, parent, &root, &up, &children, &count)) continue;
            for (unsigned int i = 0; i < count; ++i) {
                const Window w = children[i];
                if (IsTolvane(d, w)) {
                    if (IsShown(d, w) && HasFixedSize(d, w) == boxes) found.push_back(w);
                } else {
                    next.push_back(w);
                }
            }
            if (children) XFree(children);
        }
        level.swap(next);
    }
    return found;
}

void Send(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &event);
    XFlush(d);
}

// Waits for XdndStatus on `source`; the milliseconds it took, or -1.
long WaitForStatus(Display* d, Window source, Atom status, long limitMs) {
    const long start = NowMs();
    for (;;) {
        while (XPending(d)) {
            XEvent event;
            XNextEvent(d, &event);
            if (event.type == ClientMessage && event.xclient.window == source &&
                event.xclient.message_type == status)
                return NowMs() - start;
        }
        const long left = limitMs - (NowMs() - start);
        if (left <= 0) return -1;
        pollfd fd = {ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
    }
}

// A point inside `target`, in root coordinates; false when there is no
// window `target`.
bool PointInside(Display* d, Window target, int& x, int& y) {
    Window child;
    XTranslateCoordinates(d, target, DefaultRootWindow(d), 5, 5, &x, &y, &child);
    XSync(d, False);
    if (g_badWindow) std::fprintf(stderr, "fault_x11_probe: no window 0x%lx\n", target);
    return !g_badWindow;
}

// XdndEnter and XdndPosition from `source`, at (x, y) in `target`. With
// `typesOnSource`, the source has more types than the message holds: the
// target reads them from the source.
void DragOver(Display* d, Window target, Window source, int x, int y, bool typesOnSource) {
    Send(d, target, XInternAtom(d, "XdndEnter", False), static_cast<long>(source), (5L << 24) | typesOnSource,
         static_cast<long>(XInternAtom(d, "text/plain", False)), 0, 0);
    Send(d, target, XInternAtom(d, "XdndPosition", False), static_cast<long>(source), 0,
         (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(XInternAtom(d, "XdndActionCopy", False)));
}

int Ping(Display* d, Window target, long durationMs, long intervalMs) {
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom status = XInternAtom(d, "XdndStatus", False);
    const Atom leave = XInternAtom(d, "XdndLeave", False);
    int x = 0, y = 0;
    if (!PointInside(d, target, x, y)) return 2;

    long pings = 0, answered = 0, slow = 0, maxMs = 0;
    const long end = NowMs() + durationMs;
    do {
        const long started = NowMs();
        DragOver(d, target, source, x, y, false);
        const long took = WaitForStatus(d, source, status, kAnswerLimitMs);
        Send(d, target, leave, static_cast<long>(source), 0, 0, 0, 0);
        XSync(d, False);
        if (g_badWindow) {
            std::printf("pings=%ld answered=%ld max_ms=%ld slow=%ld gone=1\n", pings, answered, maxMs, slow);
            return 2;
        }
        ++pings;
        if (took >= 0) {
            ++answered;
            if (took > maxMs) maxMs = took;
        } else {
            ++slow;
            maxMs = kAnswerLimitMs;
            std::fprintf(stderr, "fault_x11_probe: no answer within %ld ms (ping %ld)\n", kAnswerLimitMs, pings);
        }
        const long rest = intervalMs - (NowMs() - started);
        if (rest > 0) poll(nullptr, 0, static_cast<int>(rest));
    } while (NowMs() < end);

    std::printf("pings=%ld answered=%ld max_ms=%ld slow=%ld\n", pings, answered, maxMs, slow);
    return slow == 0 ? 0 : 1;
}

int GoneDrag(Display* d, Window target) {
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSync(d, False);
    XDestroyWindow(d, source);
    int x = 0, y = 0;
    if (!PointInside(d, target, x, y)) return 2;
    DragOver(d, target, source, x, y, true);
    XSync(d, False);
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: fault_x11_probe forms | boxes | ping WINDOW SECONDS [INTERVAL_MS] | gone-drag WINDOW\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "fault_x11_probe: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(NoteError);
    const bool forms = std::strcmp(argv[1], "forms") == 0;
    if ((forms || std::strcmp(argv[1], "boxes") == 0) && argc == 2) {
        const std::vector<Window> found = Find(d, !forms);
        for (Window w : found) std::printf("%lu\n", w);
        return found.empty() ? 1 : 0;
    }
    if (std::strcmp(argv[1], "ping") == 0 && (argc == 4 || argc == 5))
        return Ping(d, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)),
                    static_cast<long>(std::atof(argv[3]) * 1000), argc == 5 ? std::atol(argv[4]) : 200);
    if (std::strcmp(argv[1], "gone-drag") == 0 && argc == 3)
        return GoneDrag(d, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    return Usage();
}
