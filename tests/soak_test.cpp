// A long run of the whole program on the scripted desktop: 100,000 cycles
// over 100 entries whose windows come and go on a seeded schedule. Every
// disappearance gives exactly one "Restarting " and one "Restarted " line,
// nothing else is logged, and memory does not grow.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "app/form1.h"
#include "fake_host.h"

namespace {

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;  // not Linux: no figure
}

bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

TEST(Soak, HundredThousandCyclesOverHundredEntries) {
    constexpr int kEntries = 100, kCycles = 100000;
    FakeHost host;
    host.recordJournal = false;
    host.stuckAfterWaits = 1LL << 62;  // hundreds of thousands of short waits
    std::string settings;
    for (int i = 0; i < kEntries; ++i) {
        const std::string title = "Window " + std::to_string(i);
        settings += "TITLE=" + title + "\r\nPROGRAM=program" + std::to_string(i) + "\r\n";
        host.windows.insert(title);
    }
    host.Settings() = settings;
    Form1 form(host.Program());
    host.Start(form);

    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> percent(0, 99), delay(0, 3);
    long long expectedLines = 2, loggedLines = 0;  // "Started", "Loaded Settings"
    long residentAtWarmUp = 0;
    const std::string logPath = host.Path("Tolvane.log");

    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        // The schedule: each window closes before this cycle with a 2% chance;
        // its program opens it again after 0 to 3 polls.
        for (int i = 0; i < kEntries; ++i) {
            if (percent(random) >= 2) continue;
            const std::string title = "Window " + std::to_string(i);
            if (host.windows.erase(title) == 0) continue;
            host.programs["program" + std::to_string(i)] = {title, delay(random)};
            expectedLines += 2;
        }
        host.RunIdle(10000);
        // Count and drop the log, so that only the program's own memory remains.
        const std::string& log = host.files[logPath];
        for (size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2))
            ++loggedLines;
        host.files[logPath].clear();
        ASSERT_EQ(host.windows.size(), static_cast<size_t>(kEntries)) << "cycle " << cycle;
        if (cycle == 1000) residentAtWarmUp = ResidentKilobytes();
    }

    EXPECT_EQ(loggedLines, expectedLines);
    EXPECT_EQ(host.startCount * 2 + 2, expectedLines);
    EXPECT_TRUE(host.boxes.empty());
    const long residentAtEnd = ResidentKilobytes();
    if (residentAtWarmUp > 0 && !UnderSanitizer()) {
        EXPECT_LT(residentAtEnd - residentAtWarmUp, 1024) << "kB grown after warm-up";
    }
}

}  // namespace
