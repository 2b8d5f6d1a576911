// The physical floor of the Linux figures, on the X server of $DISPLAY:
//   x11_floor_bench RUNS [ENTRIESxWINDOWS ...]
// wake_us: one timer wake (a timerfd that expires at once, waited for in
//   poll), the median of RUNS * 10;
// cycle_us_ExW: that wake plus one hash probe per entry among the captions
//   of W windows (bench/floor_probes.h), the least a cycle can cost;
// event_ms: one event's delivery, the median of RUNS: another connection,
//   blocked in poll on the root's structure events, reads the MapNotify of
//   a captioned window, timed from just before the map request is sent.
// Prints them on one line, "key=value" separated by spaces.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "floor_probes.h"

namespace {

double TimerWakeSeconds(int runs) {
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    std::vector<double> walls;
    for (int k = 0; k < runs; ++k) {
        const itimerspec soon = {{0, 0}, {0, 1}};
        const double start = FloorSeconds();
        timerfd_settime(fd, 0, &soon, nullptr);
        pollfd p = {fd, POLLIN, 0};
        poll(&p, 1, 1000);
        std::uint64_t expirations;
        if (read(fd, &expirations, sizeof expirations) < 0) return -1;
        walls.push_back(FloorSeconds() - start);
    }
    close(fd);
    return FloorMedian(walls);
}

// The MapNotify of w on `listener`, waited for in poll; false after 10 s.
bool AwaitMap(Display* listener, Window w) {
    const double deadline = FloorSeconds() + 10;
    while (FloorSeconds() < deadline) {
        while (XPending(listener)) {
            XEvent event;
            XNextEvent(listener, &event);
            if (event.type == MapNotify && event.xmap.window == w) return true;
        }
        pollfd p = {ConnectionNumber(listener), POLLIN, 0};
        poll(&p, 1, 100);
    }
    return false;
}

double EventDeliverySeconds(int runs) {
    Display* maker = XOpenDisplay(nullptr);
    Display* listener = XOpenDisplay(nullptr);
    if (!maker || !listener) return -1;
    XSelectInput(listener, DefaultRootWindow(listener), SubstructureNotifyMask);
    XSync(listener, False);
    const Atom netWmName = XInternAtom(maker, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(maker, "UTF8_STRING", False);
    std::vector<double> walls;
    for (int k = 0; k < runs; ++k) {
        const std::string caption = "Floor Event " + std::to_string(k);
        const Window w = XCreateSimpleWindow(maker, DefaultRootWindow(maker), 0, 0, 100, 40, 0, 0, 0);
        XChangeProperty(maker, w, netWmName, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(caption.data()), static_cast<int>(caption.size()));
        XSync(maker, False);
        XSync(listener, False);
        const double start = FloorSeconds();
        XMapWindow(maker, w);
        XFlush(maker);
        if (!AwaitMap(listener, w)) return -1;
        walls.push_back(FloorSeconds() - start);
        XDestroyWindow(maker, w);
        XSync(maker, False);
    }
    XCloseDisplay(listener);
    XCloseDisplay(maker);
    return FloorMedian(walls);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = FloorRuns(argc, argv);
    if (!runs) return 2;
    const double wake = TimerWakeSeconds(runs * 10);
    const double event = EventDeliverySeconds(runs);
    if (wake < 0 || event < 0) {
        std::fprintf(stderr, "x11_floor_bench: no timer wake or no event (is $DISPLAY an X server?)\n");
        return 1;
    }
    std::printf("wake_us=%.3f event_ms=%.4f", wake * 1e6, event * 1e3);
    return PrintCycleFloors(argc, argv, wake, runs) ? 0 : 2;
}
