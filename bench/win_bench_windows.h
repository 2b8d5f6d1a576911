#pragma once
// What the Windows benchmarks share: a clock, and the desktop they measure
// on (win_bench_target.exe beside the benchmark, with N windows captioned
// "Bench Window 1" .. N, in a process of its own, as watched windows are).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

inline double Seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline std::string BenchWindowTitle(int k) { return "Bench Window " + std::to_string(k); }

// Starts the target with `count` windows and returns its process handle;
// null (and a line on stderr naming `benchmark`) when it cannot start.
inline HANDLE StartBenchWindows(int count, const char* benchmark) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string target = self;
    target = target.substr(0, target.find_last_of("\\/") + 1) + "win_bench_target.exe";
    std::string commandLine = "\"" + target + "\" --title \"Bench Window \" --count " + std::to_string(count);
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNOACTIVATE;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "%s: cannot start %s (%lu)\n", benchmark, target.c_str(), GetLastError());
        return nullptr;
    }
    CloseHandle(process.hThread);
    return process.hProcess;
}
