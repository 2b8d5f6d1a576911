// How soon the X11 view sees a window that another client makes, on the
// desktop as it is (beside x11_bench_target --count N --unmapped, say):
//   x11_seen_bench [RUNS]
// Each run makes one captioned top-level window on a connection of its
// own and waits, as the monitor's wait does (on the view's descriptor),
// until a lookup finds it; the time runs from the moment the server has the
// window. Prints
//   seen_ms_median=M seen_ms_max=X runs=N
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/x11/x11_window_list.h"

namespace {

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

Window Make(Display* d, const std::string& caption) {
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 40, 0, 0, 0);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(caption.data()),
                    static_cast<int>(caption.size()));
    XMapWindow(d, w);
    XSync(d, False);
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x11_seen_bench: cannot open the X display\n");
        return 2;
    }
    X11WindowList list(nullptr);
    list.SetLongestCaption(40);
    list.Find("x11_seen_bench: the view is built");

    std::vector<double> seen;
    for (int k = 0; k < runs; ++k) {
        const std::string caption = "Seen Bench " + std::to_string(k);
        const Window w = Make(d, caption);
        const double made = NowMs();
        while (list.Find(caption) != Presence::Present) {
            if (NowMs() - made > 10000) {
                std::fprintf(stderr, "x11_seen_bench: %s not seen in 10 s\n", caption.c_str());
                return 1;
            }
            pollfd fd = {list.Fd(), POLLIN, 0};
            poll(&fd, 1, 100);
            list.ProcessEvents();
        }
        seen.push_back(NowMs() - made);
        XDestroyWindow(d, w);
        XSync(d, False);
        timespec pause = {0, 20000000};
        nanosleep(&pause, nullptr);
    }
    std::sort(seen.begin(), seen.end());
    std::printf("seen_ms_median=%.3f seen_ms_max=%.3f runs=%d\n", seen[seen.size() / 2], seen.back(), runs);
    XCloseDisplay(d);
    return 0;
}
