// win_snapshot_bench.exe: the Windows host's cycle of lookups (TitleLookup,
// one snapshot of the desktop per cycle) beside plain ::FindWindowA calls,
// in one run, under Wine.
//
//   win_snapshot_bench [--count N] [--cycles K] [--blocks B] [--entries E] [--parts P,...]
// Starts win_bench_target.exe (beside this program) with N windows (default
// 100) captioned "Bench Window 1" .. N, then times the parts P (default
// findwindow,host,large):
// 1. findwindow: K cycles (default 10) of N ::FindWindowA calls, one per caption;
// 2. host: K cycles of the host's lookup, as a tick runs one: events were
//    pumped, then one lookup per caption;
// 3. large: K cycles of the host's lookup over E entries (default 32,767),
//    the N captions over and over (or the first E of them).
// The parts take turns, B blocks (default 3) of K cycles each; each block is
// printed between "<part>-start" and "<part>-end" lines, so that a caller
// can read the CPU time of this process and of wineserver across it, and
// followed by "<part>_block_wall_ms=<median of its cycles>". At the end
// "<part>_cycles", "<part>_wall_ms_median" and "<part>_wall_ms_max".
#include "win_bench_windows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/title_lookup.h"

namespace {

// One way of looking the captions up, timed over blocks of cycles.
struct Part {
    const char* name;
    int expected;  // windows that a cycle finds
    std::function<int()> cycle;
    std::vector<double> walls;
};

void Mark(const char* name, const char* edge) {
    std::printf("%s-%s\n", name, edge);
    std::fflush(stdout);
    Sleep(100);  // the caller reads the CPU times meanwhile
}

// `cycles` cycles of `part` between its marks; false when one missed a window.
bool RunBlock(Part& part, int cycles) {
    Mark(part.name, "start");
    std::vector<double> block;
    for (int k = 0; k < cycles; ++k) {
        const double start = Seconds();
        const int found = part.cycle();
        block.push_back(Seconds() - start);
        part.walls.push_back(block.back());
        if (found != part.expected) {
            std::fprintf(stderr, "win_snapshot_bench: %s found %d of %d windows\n", part.name, found, part.expected);
            return false;
        }
    }
    Mark(part.name, "end");
    std::sort(block.begin(), block.end());
    std::printf("%s_block_wall_ms=%.3f\n", part.name, block[block.size() / 2] * 1e3);
    return true;
}

void Report(Part& part) {
    std::sort(part.walls.begin(), part.walls.end());
    std::printf("%s_cycles=%zu\n%s_wall_ms_median=%.3f\n%s_wall_ms_max=%.3f\n", part.name, part.walls.size(),
                part.name, part.walls[part.walls.size() / 2] * 1e3, part.name, part.walls.back() * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    int count = 100, cycles = 10, blocks = 3, entries = 32767;
    std::string wanted = ",findwindow,host,large,";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--count") count = std::atoi(argv[i + 1]);
        else if (arg == "--cycles") cycles = std::atoi(argv[i + 1]);
        else if (arg == "--blocks") blocks = std::max(1, std::atoi(argv[i + 1]));
        else if (arg == "--entries") entries = std::atoi(argv[i + 1]);
        else if (arg == "--parts") wanted = "," + std::string(argv[i + 1]) + ",";
    }
    std::vector<std::string> titles;
    for (int k = 1; k <= count; ++k) titles.push_back(BenchWindowTitle(k));

    // The windows belong to another process, as watched windows do.
    const HANDLE target = StartBenchWindows(count, "win_snapshot_bench");
    if (!target) return 1;

    auto findWindowCycle = [&] {
        int found = 0;
        for (const std::string& title : titles)
            if (FindWindowA(nullptr, title.c_str())) ++found;
        return found;
    };
    // The target makes its windows in order: all are there once the last is.
    const double readyBy = Seconds() + 300;
    while (!FindWindowA(nullptr, titles.back().c_str())) {
        if (Seconds() > readyBy) {
            std::fprintf(stderr, "win_snapshot_bench: the %d windows did not appear\n", count);
            TerminateProcess(target, 1);
            return 1;
        }
        Sleep(20);
    }
    // The target shows its windows after making them; let the desktop settle.
    Sleep(2000);

    TitleLookup lookup;
    auto hostCycle = [&](int lookups) {
        lookup.EventsPumped();
        int found = 0;
        for (int k = 0; k < lookups; ++k)
            if (lookup.Find(titles[static_cast<size_t>(k % count)])) ++found;
        return found;
    };
    std::vector<Part> parts;
    for (Part part : {Part{"findwindow", count, findWindowCycle, {}},
                      Part{"host", count, [&] { return hostCycle(count); }, {}},
                      Part{"large", entries, [&] { return hostCycle(entries); }, {}}})
        if (wanted.find(std::string(",") + part.name + ",") != std::string::npos) parts.push_back(part);
    // Blocks in turn, so that every part meets the machine as the others do.
    bool done = true;
    for (int block = 0; block < blocks && done; ++block)
        for (Part& part : parts) done = done && RunBlock(part, cycles);
    if (done)
        for (Part& part : parts) Report(part);
    std::fflush(stdout);

    TerminateProcess(target, 0);
    CloseHandle(target);
    return done ? 0 : 1;
}
