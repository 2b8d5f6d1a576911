// Cost of the window lookup on X11 (X11WindowList), on a desktop of 100
// top-level windows made here. Run it on a display of its own:
//   scripts/bench   (or: DISPLAY=:N build/bench-linux/x11_lookup_bench)
//
// Prints wall-clock figures, which include the X server's share of every
// round trip: the first lookup (the view is built), one lookup and one
// cycle of 100 lookups on a quiet desktop, and a cycle right after one
// window was renamed and one was created.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/x11/x11_window_list.h"

namespace {

double NowUs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void SetCaption(Display* d, Window w, const std::string& caption) {
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(caption.data()),
                    static_cast<int>(caption.size()));
    XStoreName(d, w, caption.c_str());
}

Window MakeWindow(Display* d, const std::string& caption) {
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 50, 20, 0, 0, 0);
    SetCaption(d, w, caption);
    XMapWindow(d, w);
    return w;
}

// The entries of a cycle: half of them present, half missing.
std::vector<std::string> Entries() {
    std::vector<std::string> titles;
    for (int i = 0; i < 100; ++i)
        titles.push_back(i % 2 ? "bench window " + std::to_string(i) : "Missing Program " + std::to_string(i));
    return titles;
}

double Cycle(X11WindowList& list, const std::vector<std::string>& titles, int& found) {
    const double start = NowUs();
    found = 0;
    for (const std::string& title : titles) found += list.Find(title) == Presence::Present;
    return NowUs() - start;
}

}  // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x11_lookup_bench: no display\n");
        return 1;
    }
    std::vector<Window> windows;
    for (int i = 0; i < 100; ++i) windows.push_back(MakeWindow(d, "Bench Window " + std::to_string(i)));
    XSync(d, False);

    X11WindowList list(nullptr);
    const double coldStart = NowUs();
    list.Find("Bench Window 0");
    const double cold = NowUs() - coldStart;
    // A window manager takes a moment to take on 100 new windows: until
    // the view has not changed for 300 ms.
    for (int wait = 0, still = 0; wait < 1000 && still < 30; ++wait) {
        const size_t size = list.TopLevels().size();
        struct timespec pause = {0, 10000000};
        nanosleep(&pause, nullptr);
        still = list.TopLevels().size() == size && size >= windows.size() ? still + 1 : 0;
    }
    const size_t viewSize = list.TopLevels().size();

    const std::vector<std::string> titles = Entries();
    std::vector<double> singles, cycles;
    int found = 0;
    for (int round = 0; round < 200; ++round) {
        const double start = NowUs();
        list.Find("bench window 57");
        singles.push_back(NowUs() - start);
        cycles.push_back(Cycle(list, titles, found));
    }
    xcb_connection_t* c = list.Connection();
    const unsigned before = xcb_no_operation(c).sequence;
    Cycle(list, titles, found);
    const int quietFound = found;
    const unsigned requests = xcb_no_operation(c).sequence - before - 1;

    // A desktop that changed since the last cycle: one caption, one window.
    std::vector<double> changed;
    for (int round = 0; round < 50; ++round) {
        SetCaption(d, windows[round], "Renamed " + std::to_string(round));
        windows.push_back(MakeWindow(d, "Newcomer " + std::to_string(round)));
        XSync(d, False);
        struct timespec settle = {0, 5000000};
        nanosleep(&settle, nullptr);  // let the events reach the list's connection
        changed.push_back(Cycle(list, titles, found));
    }

    std::printf("x11 lookup, %zu top-level windows in the view\n", viewSize);
    std::printf("  first lookup (builds the view):          %8.1f us\n", cold);
    std::printf("  one lookup, quiet desktop (median):      %8.1f us\n", Median(singles));
    std::printf("  cycle of 100 lookups, quiet (median):    %8.1f us  (%d found, %u X requests)\n",
                Median(cycles), quietFound, requests);
    std::printf("  cycle of 100 lookups, after a rename and a new window (median): %8.1f us\n", Median(changed));
    XCloseDisplay(d);
    return 0;
}
