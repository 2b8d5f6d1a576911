// win_cycle_bench.exe: what the Windows host's lookups cost, under Wine.
//
//   win_cycle_bench [--count N] [--seconds S]
// 1. cycle: starts win_bench_target.exe (beside this program) with N windows
//    (default 100) captioned "Bench Window 1" .. N, and times cycles of N
//    FindWindowA calls, one per caption, for S seconds (default 2);
// 2. spin: FindWindowA of a caption that is not there, back to back with a
//    pump of the message queue, as a wait without sleeping would poll, for
//    S seconds; prints "spin-start" and "spin-end" around it so that a
//    caller can read the CPU time of other processes (wineserver) across it.
// Prints "key=value" lines.
#include "win_bench_windows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double ProcessCpuSeconds() {
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto value = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    return (value(kernel) + value(user)) / 1e7;
}

int FoundCount(int count) {
    int found = 0;
    for (int k = 1; k <= count; ++k)
        if (FindWindowA(nullptr, BenchWindowTitle(k).c_str())) ++found;
    return found;
}

void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

}  // namespace

int main(int argc, char** argv) {
    int count = 100;
    double seconds = 2.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--count") count = std::atoi(argv[i + 1]);
        else if (arg == "--seconds") seconds = std::atof(argv[i + 1]);
    }

    // The windows belong to another process, as watched windows do.
    const HANDLE target = StartBenchWindows(count, "win_cycle_bench");
    if (!target) return 1;
    const double readyBy = Seconds() + 60;
    while (FoundCount(count) < count) {
        if (Seconds() > readyBy) {
            std::fprintf(stderr, "win_cycle_bench: the %d windows did not appear\n", count);
            TerminateProcess(target, 1);
            return 1;
        }
        Sleep(20);
    }

    std::vector<double> cycles;
    const double cyclesEnd = Seconds() + seconds;
    while (Seconds() < cyclesEnd || cycles.size() < 20) {
        const double start = Seconds();
        const int found = FoundCount(count);
        cycles.push_back(Seconds() - start);
        if (found != count) {
            std::fprintf(stderr, "win_cycle_bench: found %d of %d windows\n", found, count);
            TerminateProcess(target, 1);
            return 1;
        }
    }
    std::sort(cycles.begin(), cycles.end());
    std::printf("entries=%d\ncycles=%zu\ncycle_ms_median=%.3f\ncycle_ms_min=%.3f\n", count, cycles.size(),
                cycles[cycles.size() / 2] * 1e3, cycles.front() * 1e3);
    std::fflush(stdout);

    std::printf("spin-start\n");
    std::fflush(stdout);
    const double cpuBefore = ProcessCpuSeconds(), wallBefore = Seconds();
    long long lookups = 0;
    while (Seconds() - wallBefore < seconds) {
        if (FindWindowA(nullptr, "Bench Absent")) break;
        Pump();
        ++lookups;
    }
    const double wall = Seconds() - wallBefore, cpu = ProcessCpuSeconds() - cpuBefore;
    std::printf("spin-end\n");
    std::printf("spin_lookups=%lld\nspin_wall_s=%.3f\nspin_cpu_s=%.3f\nspin_us_per_lookup=%.2f\n", lookups, wall, cpu,
                wall / lookups * 1e6);
    std::fflush(stdout);

    TerminateProcess(target, 0);
    CloseHandle(target);
    return 0;
}
