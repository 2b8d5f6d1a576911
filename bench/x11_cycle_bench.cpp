// The cost of a monitor cycle's lookups on X11: 100 entries, each looked up
// among 100 real top-level windows by the Linux host's window list, and what
// a wait would cost if it looked the window up without sleeping.
//
// Needs an X server ($DISPLAY; Xvfb will do). The windows are made here, on
// a connection of their own, before the benchmarks run.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/x11/x11_window_list.h"

namespace {

constexpr int kWindows = 100;

std::string Title(int k) { return "Bench Window " + std::to_string(k); }

// Holds the watched windows for the whole run.
Display* OpenWindows() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return nullptr;
    const Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    for (int k = 1; k <= kWindows; ++k) {
        const std::string caption = Title(k);
        Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 40, 0, 0, 0);
        const auto* bytes = reinterpret_cast<const unsigned char*>(caption.data());
        XChangeProperty(d, w, netWmName, utf8, 8, PropModeReplace, bytes, static_cast<int>(caption.size()));
        XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes, static_cast<int>(caption.size()));
        XMapWindow(d, w);
    }
    XSync(d, False);
    return d;
}

std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (int k = 1; k <= kWindows; ++k) titles.push_back(Title(k));
    return titles;
}

bool LookUpAll(X11WindowList& list, const std::vector<std::string>& titles) {
    bool all = true;
    for (const std::string& title : titles) all = list.Find(title) == Presence::Present && all;
    return all;
}

// A cycle on a quiet desktop: every window is there, the view is current.
void BM_Cycle(benchmark::State& state) {
    X11WindowList list(nullptr);
    const auto titles = Titles();
    if (!LookUpAll(list, titles)) return state.SkipWithError("not every window was found");
    for (auto _ : state) benchmark::DoNotOptimize(LookUpAll(list, titles));
    state.counters["entries"] = kWindows;
}

// The first cycle after the start, when the view is built from nothing.
void BM_FirstCycle(benchmark::State& state) {
    const auto titles = Titles();
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<X11WindowList>(nullptr);
        state.ResumeTiming();
        if (!LookUpAll(*list, titles)) return state.SkipWithError("not every window was found");
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}

// A wait that polls without sleeping: lookups of a window that is not
// there, back to back. Its CPU time per real time is the share of a core.
void BM_SpinningWait(benchmark::State& state) {
    X11WindowList list(nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.Find("Bench Absent"));
        list.ProcessEvents();
    }
}

}  // namespace

BENCHMARK(BM_Cycle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstCycle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpinningWait)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    Display* windows = OpenWindows();
    if (!windows) {
        std::fprintf(stderr, "x11_cycle_bench: cannot open the X display\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XCloseDisplay(windows);
    return 0;
}
