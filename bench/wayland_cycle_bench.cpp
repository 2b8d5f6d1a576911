// The cost of a monitor cycle's lookups on Wayland: 1,000 entries, each
// looked up among 1,000 native toplevel windows by the Linux host's Wayland
// window list, beside the X11 figure of x11_cycle_bench.
//
// Needs a compositor ($WAYLAND_DISPLAY) that lists the windows "Bench
// Window 1" to "Bench Window 1000" in a toplevel list; bench/wayland_bench.py
// starts the test fixture compositor with them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/wayland/wayland_window_list.h"

namespace {

constexpr int kWindows = 1000;

std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (int k = 1; k <= kWindows; ++k) titles.push_back("Bench Window " + std::to_string(k));
    return titles;
}

bool LookUpAll(WaylandWindowList& list, const std::vector<std::string>& titles) {
    bool all = true;
    for (const std::string& title : titles) all = list.Find(title) == Presence::Present && all;
    return all;
}

std::string Display() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display ? display : "";
}

// A cycle on a quiet desktop: every window is there, the view is current.
void BM_Cycle(benchmark::State& state) {
    auto opened = WaylandWindowList::Open(Display());
    if (!opened.list) return state.SkipWithError(("no toplevel list: " + opened.problem).c_str());
    const auto titles = Titles();
    if (!LookUpAll(*opened.list, titles)) return state.SkipWithError("not every window was found");
    for (auto _ : state) benchmark::DoNotOptimize(LookUpAll(*opened.list, titles));
    state.counters["entries"] = kWindows;
}

// The connection, the list's windows and the first cycle: what the start
// costs before the first tick can answer.
void BM_OpenAndFirstCycle(benchmark::State& state) {
    const auto titles = Titles();
    const std::string display = Display();
    for (auto _ : state) {
        auto opened = WaylandWindowList::Open(display);
        if (!opened.list) return state.SkipWithError(("no toplevel list: " + opened.problem).c_str());
        if (!LookUpAll(*opened.list, titles)) return state.SkipWithError("not every window was found");
        state.PauseTiming();
        opened.list.reset();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_Cycle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndFirstCycle)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (Display().empty()) {
        std::fprintf(stderr, "wayland_cycle_bench: WAYLAND_DISPLAY is not set\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
