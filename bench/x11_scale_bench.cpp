// A cycle of the X11 window list on a desktop of many windows of another
// client (x11_bench_target --count WINDOWS --title PREFIX holds them):
//   x11_scale_bench ENTRIES WINDOWS PREFIX [SECONDS]
// Entry k looks up PREFIX followed by (k mod WINDOWS) + 1, so every entry is
// present, as in a cycle that restarts nothing. Runs cycles for SECONDS
// (default 1, at least 3 cycles) and prints
//   first_cycle_ms=F cycle_cpu_ms=C cycle_wall_ms=W cycles=N
// F: the first cycle's wall time, which builds the view; C and W: medians
// over the later cycles of this thread's CPU time and of the wall time.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/x11/x11_window_list.h"

namespace {

double NowMs(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Cycle(X11WindowList& list, const std::vector<std::string>& titles) {
    bool all = true;
    for (const std::string& title : titles) all = list.Find(title) == Presence::Present && all;
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: x11_scale_bench ENTRIES WINDOWS PREFIX [SECONDS]\n");
        return 2;
    }
    const long entries = std::atol(argv[1]), windows = std::atol(argv[2]);
    const std::string prefix = argv[3];
    const double seconds = argc > 4 ? std::atof(argv[4]) : 1.0;
    std::vector<std::string> titles;
    size_t longest = 0;
    for (long k = 0; k < entries; ++k) {
        titles.push_back(prefix + std::to_string(k % windows + 1));
        longest = std::max(longest, titles.back().size());
    }

    X11WindowList list(nullptr);
    list.SetLongestCaption(longest);  // as the host does with the watched captions
    // The holder's windows may still be arriving: the first cycle that
    // finds them all counts as the first.
    double first = 0;
    for (const double deadline = NowMs(CLOCK_MONOTONIC) + 60000;;) {
        const double start = NowMs(CLOCK_MONOTONIC);
        const bool all = Cycle(list, titles);
        first = NowMs(CLOCK_MONOTONIC) - start;
        if (all) break;
        if (start > deadline) {
            std::fprintf(stderr, "x11_scale_bench: not all %ld windows of %s found\n", windows, prefix.c_str());
            return 1;
        }
        timespec pause = {0, 50000000};
        nanosleep(&pause, nullptr);
    }

    std::vector<double> cpu, wall;
    const double end = NowMs(CLOCK_MONOTONIC) + seconds * 1000;
    while (cpu.size() < 3 || NowMs(CLOCK_MONOTONIC) < end) {
        const double cpuStart = NowMs(CLOCK_THREAD_CPUTIME_ID), wallStart = NowMs(CLOCK_MONOTONIC);
        if (!Cycle(list, titles)) {
            std::fprintf(stderr, "x11_scale_bench: a window went missing\n");
            return 1;
        }
        cpu.push_back(NowMs(CLOCK_THREAD_CPUTIME_ID) - cpuStart);
        wall.push_back(NowMs(CLOCK_MONOTONIC) - wallStart);
    }
    std::printf("first_cycle_ms=%.3f cycle_cpu_ms=%.3f cycle_wall_ms=%.3f cycles=%zu\n", first, Median(cpu),
                Median(wall), cpu.size());
    return 0;
}
