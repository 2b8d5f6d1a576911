// The Linux host's wait wakes on the compositor's news: a window renamed
// in the test compositor's list ends a wait of a minute within seconds. A
// wait that does not watch the compositor's connection sleeps it out; the
// alarm ends the test long before.
//   wayland_wait_tests (on an X display: with_xvfb.sh)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/linux/linux_platform.h"

namespace {

constexpr unsigned kLimitSeconds = 10;  // for a wake due after 1 s, on a loaded machine

pid_t fixturePid = -1;

void EndOnAlarm(int) {
    static const char kSaid[] = "FAIL: the wait did not wake on the compositor's news\n";
    if (write(STDERR_FILENO, kSaid, sizeof kSaid - 1) < 0) {}
    if (fixturePid > 0) kill(fixturePid, SIGTERM);
    _exit(1);
}

// The test compositor (tests/wayland/toplevel_list_fixture.c) in a folder
// of its own, ended by its pid.
class Compositor {
public:
    Compositor() {
        char pattern[] = "/tmp/tolvane-wait-XXXXXX";  // short: a socket's path has at most 107 bytes
        folder_ = mkdtemp(pattern);
        control_ = folder_ + "/control";
        log_ = folder_ + "/fixture.log";
        mkfifo(control_.c_str(), 0600);
        fixturePid = fork();
        if (fixturePid == 0) {
            const int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(log, STDOUT_FILENO);
            execl(TOLVANE_TOPLEVEL_LIST_FIXTURE, "toplevel_list_fixture", Socket().c_str(), control_.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        controlFd_ = open(control_.c_str(), O_RDWR);
        for (int k = 0; k < 100 && Log().find("ready") == std::string::npos; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~Compositor() {
        kill(fixturePid, SIGTERM);
        waitpid(fixturePid, nullptr, 0);
        fixturePid = -1;
        close(controlFd_);
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }
    std::string Socket() const { return folder_ + "/wayland-test"; }
    void Say(const std::string& line) const {
        const std::string text = line + "\n";
        if (write(controlFd_, text.data(), text.size()) < 0) ADD_FAILURE() << "cannot tell the compositor " << line;
    }
    std::string Log() const {
        std::stringstream text;
        text << std::ifstream(log_).rdbuf();
        return text.str();
    }

private:
    std::string folder_, control_, log_;
    int controlFd_ = -1;
};

TEST(WaylandWait, AWaitWakesWhenTheCompositorRenamesAWindow) {
    Compositor compositor;
    ASSERT_NE(compositor.Log().find("ready"), std::string::npos) << "the compositor did not start";
    compositor.Say("add w Before");
    for (int k = 0; k < 100 && compositor.Log().find("  w Before") == std::string::npos; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    setenv("WAYLAND_DISPLAY", compositor.Socket().c_str(), 1);
    LinuxPlatform host;
    ASSERT_EQ(host.desktop.FindWindowA(nullptr, "Before"), Presence::Present);

    signal(SIGALRM, EndOnAlarm);
    alarm(kLimitSeconds);
    std::thread renamer([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        compositor.Say("title w After");
    });
    const auto start = std::chrono::steady_clock::now();
    // Whatever else wakes it (the X server's first events) is taken in.
    while (host.desktop.FindWindowA(nullptr, "After") != Presence::Present) {
        host.desktop.WaitForEvents(60000);
        host.window.PumpEvents();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    alarm(0);
    renamer.join();
    EXPECT_LT(waited, std::chrono::seconds(kLimitSeconds));
}

}  // namespace
