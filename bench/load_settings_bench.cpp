// The loader's time per line as the settings file grows: it must stay flat
// (no step that is quadratic in the number of entries or rows).
#include <benchmark/benchmark.h>

#include "fake_host.h"
#include "settings_text.h"
#include "watchlist/load_settings.h"

namespace {


void LoadSettings(benchmark::State& state, bool titlesOnly) {
    const int lines = static_cast<int>(state.range(0));
    FakeHost host;
    host.recordJournal = false;
    std::string file;
    if (titlesOnly) {
        for (int i = 1; i <= lines; ++i) file += "TITLE=Window " + std::to_string(i) + "\r\n";
    } else {
        file = SettingsText(lines);
    }
    host.Settings() = file;
    WatchList entries;
    for (auto _ : state) {
        Load_Settings(host.Program(), entries);
        host.files.erase(host.Path("Tolvane.log"));
    }
    // Seconds per line, printed with its SI prefix (n for nanoseconds).
    state.counters["per_line"] = benchmark::Counter(
        lines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LoadSettings(benchmark::State& state) { LoadSettings(state, false); }
void BM_LoadSettingsTitlesOnly(benchmark::State& state) { LoadSettings(state, true); }

BENCHMARK(BM_LoadSettings)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSettingsTitlesOnly)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
