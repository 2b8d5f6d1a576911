// The Wayland window list against the fixture compositor, once per list
// that it serves: the ext list, and KDE's at versions that describe
// windows differently (before 4 a window handle has no destroy request;
// before 13 windows are named by number, from 13 on by uuid). The windows
// there at the start are seen at once; later ones, new titles and closed
// windows as the compositor's events arrive.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "failing_calls.h"
#include "host/host_error.h"
#include "platform/wayland/wayland_window_list.h"

extern char** environ;

namespace {

struct Served {
    const char* name;
    std::vector<std::string> fixtureArguments;  // after SOCKET CONTROL
};
void PrintTo(const Served& served, std::ostream* out) { *out << served.name; }

// The fixture compositor in a folder of its own, ended by its pid.
class Fixture {
public:
    explicit Fixture(const std::vector<std::string>& arguments) {
        char pattern[] = "/tmp/tolvane-wayland-XXXXXX";
        if (!mkdtemp(pattern)) return;
        folder_ = pattern;
        socket_ = folder_ + "/fixture";
        const std::string control = folder_ + "/control";
        if (mkfifo(control.c_str(), 0600) != 0) return;

        std::vector<std::string> words = {TOPLEVEL_LIST_FIXTURE, socket_, control};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (folder_ + "/out").c_str(), O_WRONLY | O_CREAT, 0600);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (pid_ > 0 && Poll([&] { return Output().find("ready\n") != std::string::npos; }))
            control_ = open(control.c_str(), O_WRONLY | O_CLOEXEC);
    }
    ~Fixture() {
        if (control_ >= 0) close(control_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    bool Ready() const { return control_ >= 0; }
    const std::string& Socket() const { return socket_; }
    std::string Output() const {
        std::ifstream in(folder_ + "/out");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Commands of the fixture, one a line: "add ID TITLE", "title ID TITLE", "close ID".
    void Say(const std::string& lines) { ASSERT_EQ(write(control_, lines.data(), lines.size()), ssize_t(lines.size())); }

    // True once `holds` does, within a limit for a busy machine.
    template <typename Condition>
    static bool Poll(Condition holds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!holds()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

private:
    std::string folder_;
    std::string socket_;
    pid_t pid_ = -1;
    int control_ = -1;
};

class WaylandWindowListTest : public ::testing::TestWithParam<Served> {};

TEST_P(WaylandWindowListTest, SeesTheWindowsThereAtTheStartAndFollowsTheirChanges) {
    Fixture fixture(GetParam().fixtureArguments);
    ASSERT_TRUE(fixture.Ready()) << fixture.Output();
    fixture.Say("add first First Window\n");
    ASSERT_TRUE(Fixture::Poll([&] { return fixture.Output().find("  first First Window\n") != std::string::npos; }));

    WaylandWindowList::Opened opened = WaylandWindowList::Open(fixture.Socket());
    ASSERT_TRUE(opened.list) << opened.problem;
    WaylandWindowList& list = *opened.list;
    // As the owner's loop reads the connection whenever it is readable.
    const auto answer = [&](const char* title) {
        list.ProcessEvents();
        return list.Find(title);
    };
    const auto seen = [&](const char* title) { return answer(title) == Presence::Present; };
    ASSERT_TRUE(Fixture::Poll([&] { return seen("first window"); }));

    fixture.Say("add second Second Window\ntitle first Renamed\n");
    ASSERT_TRUE(Fixture::Poll([&] { return seen("Renamed") && seen("Second Window"); }));
    EXPECT_EQ(list.Find("First Window"), Presence::Absent);

    fixture.Say("close second\n");
    EXPECT_TRUE(Fixture::Poll([&] { return answer("Second Window") == Presence::Absent; }));
    EXPECT_TRUE(seen("Renamed"));
    EXPECT_FALSE(list.Lost());
}

TEST(WaylandWindowList, AFailedSetupOfTheWaitIsAHostErrorThatNamesTheCall) {
    Fixture fixture({});
    ASSERT_TRUE(fixture.Ready()) << fixture.Output();
    const std::string cannot = "Cannot wait for the Wayland compositor's window list: ";
    const struct {
        const char* call;
        int error;
        int number;
        std::string description;
    } cases[] = {
        {"epoll_create1", ENOMEM, kErrorOutOfMemory, cannot + "epoll_create1: Cannot allocate memory"},
        {"epoll_ctl", ENOSPC, kErrorInternal, cannot + "epoll_ctl(EPOLL_CTL_ADD): No space left on device"},
    };
    for (const auto& c : cases) {
        FailCall(c.call, c.error);
        try {
            WaylandWindowList::Open(fixture.Socket());
            ADD_FAILURE() << c.call << ": opened";
        } catch (const HostError& error) {
            EXPECT_EQ(error.description, c.description);
            EXPECT_EQ(error.number, c.number) << c.call;
        }
        EXPECT_TRUE(ArmedCallFailed()) << c.call;
        FailCall(nullptr, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, WaylandWindowListTest,
    ::testing::Values(Served{"Ext", {}}, Served{"KdeVersion3", {"kde", "3"}}, Served{"KdeVersion12", {"kde", "12"}},
                      Served{"KdeVersion16", {"kde", "16"}}),
    [](const testing::TestParamInfo<Served>& info) { return std::string(info.param.name); });

}  // namespace
