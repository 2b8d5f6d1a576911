// A long run of the real X11 host on Xvfb: 10,000 lookups and 500 starts
// of a program that exits at once. Tolvane's open descriptors, its memory
// and its children must stay flat, and no zombie may remain.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/linux/linux_platform.h"

namespace {

int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Children of this process, and those of them that are zombies.
struct Children {
    int alive = 0, zombies = 0;
};
Children CountChildren() {
    Children children;
    const std::string self = std::to_string(getpid());
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: comm may hold spaces, so read after ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) != 2) continue;
        if (std::to_string(ppid) != self) continue;
        ++children.alive;
        if (state == 'Z') ++children.zombies;
    }
    closedir(proc);
    return children;
}

TEST(X11HostSoak, LookupsAndStartsStayFlat) {
    LinuxPlatform host;
    // Quoted: the build folder's path may hold spaces.
    const std::string target = "'" + std::string(std::getenv("TOLVANE_TEST_BUILD")) + "/x11_target' --exit";

    // Warm up: the first lookup builds the view, the first start loads the
    // spawn machinery.
    host.desktop.FindWindowA(nullptr, "Nothing Like This");
    host.processes.StartProgram(target, 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    host.window.PumpEvents();
    const int descriptors = OpenDescriptors();
    const long resident = ResidentKilobytes();

    for (int i = 0; i < 10000; ++i) {
        EXPECT_EQ(host.desktop.FindWindowA(nullptr, "Window " + std::to_string(i % 100)), Presence::Absent);
        if (i % 20 == 0) {
            host.processes.StartProgram(target, 4);
            host.window.PumpEvents();
        }
    }
    // 500 starts in all; give the last ones time to end and be reaped: up
    // to 30 s, for a busy machine of two cores.
    Children children;
    for (int wait = 0; wait < 600; ++wait) {
        host.desktop.WaitForEvents(50);
        children = CountChildren();
        if (children.alive == 0) break;
    }
    EXPECT_EQ(children.alive, 0);
    EXPECT_EQ(children.zombies, 0);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_LT(ResidentKilobytes() - resident, 512) << "kB grown";
}

}  // namespace
