#pragma once
// The least a cycle can cost, whatever finds the windows: one probe of a
// hash table per entry, the table holding the desktop's captions. The floor
// benchmarks (x11_floor_bench, win_floor_bench.exe) add a timer wake to it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <string>
#include <unordered_set>
#include <vector>

// Entry k looks up caption (k mod windows) + 1, as the scale benchmarks' cycles do.
inline std::vector<std::string> FloorCaptions(long count) {
    std::vector<std::string> captions;
    for (long k = 0; k < count; ++k) captions.push_back("Floor Window " + std::to_string(k + 1));
    return captions;
}

inline double FloorSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double FloorMedian(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median wall time (s) of `cycles` cycles of `entries` probes among `windows` captions.
inline double ProbeCycleSeconds(long entries, long windows, int cycles) {
    const std::vector<std::string> captions = FloorCaptions(windows);
    const std::unordered_set<std::string> table(captions.begin(), captions.end());
    std::vector<std::string> titles;
    for (long k = 0; k < entries; ++k) titles.push_back(captions[static_cast<size_t>(k % windows)]);
    std::vector<double> walls;
    volatile long found = 0;
    for (int c = 0; c < cycles; ++c) {
        const double start = FloorSeconds();
        long hits = 0;
        for (const std::string& title : titles) hits += static_cast<long>(table.count(title));
        walls.push_back(FloorSeconds() - start);
        found = found + hits;
    }
    return FloorMedian(walls);
}

// The RUNS argument (default 20); 0 (and the usage on stderr) when it is not a count.
inline int FloorRuns(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    if (runs < 1) std::fprintf(stderr, "usage: %s RUNS [ENTRIESxWINDOWS ...]\n", argv[0]);
    return runs < 1 ? 0 : runs;
}

// Prints " cycle_us_ExW=..." for each ENTRIESxWINDOWS argument from argv[2]
// on: `wake` (s) plus the probes' cycle. False (a line on stderr) for an
// argument of another shape.
inline bool PrintCycleFloors(int argc, char** argv, double wake, int cycles) {
    for (int i = 2; i < argc; ++i) {
        long entries = 0, windows = 0;
        if (std::sscanf(argv[i], "%ldx%ld", &entries, &windows) != 2 || entries < 1 || windows < 1) {
            std::fprintf(stderr, "%s: %s is not ENTRIESxWINDOWS\n", argv[0], argv[i]);
            return false;
        }
        std::printf(" cycle_us_%s=%.3f", argv[i], (wake + ProbeCycleSeconds(entries, windows, cycles)) * 1e6);
    }
    std::printf("\n");
    std::fflush(stdout);
    return true;
}
