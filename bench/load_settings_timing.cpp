// The loader's time per line, as load_settings_bench measures it, for the
// builds without Google Benchmark (the Windows build, run under Wine): the
// same settings files, timed with the steady clock.
//
//   load_settings_timing [SECONDS]   each size is loaded for at least SECONDS
//                                    (default 1); prints one line per size:
//                                    "lines=N loads=K ns_per_line=X"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fake_host.h"
#include "settings_text.h"
#include "watchlist/load_settings.h"

namespace {


}  // namespace

int main(int argc, char** argv) {
    const double minSeconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    using Clock = std::chrono::steady_clock;
    for (int lines : {1000, 16000, 32767}) {
        FakeHost host;
        host.recordJournal = false;
        host.Settings() = SettingsText(lines);
        WatchList entries;
        long loads = 0;
        Clock::duration spent{};
        while (loads < 3 || std::chrono::duration<double>(spent).count() < minSeconds) {
            const auto start = Clock::now();
            Load_Settings(host.Program(), entries);
            spent += Clock::now() - start;
            host.files.erase(host.Path("Tolvane.log"));
            ++loads;
        }
        const double ns = std::chrono::duration<double, std::nano>(spent).count() / loads / lines;
        std::printf("lines=%d loads=%ld ns_per_line=%.1f\n", lines, loads, ns);
        std::fflush(stdout);
    }
    return 0;
}
