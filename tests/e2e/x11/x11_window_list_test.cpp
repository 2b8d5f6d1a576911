// X11WindowList on a real X server (Xvfb), run once without a window
// manager, once under openbox (which keeps _NET_CLIENT_LIST) and once
// under twm (which reparents into frames and keeps no list). The windows
// are x11_target processes; with_xvfb.sh provides the display.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/x11/x11_window_list.h"

extern char** environ;

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

long NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

class WindowListTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (pid_t pid : targets_) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    // Starts x11_target with `args`; its "started" line goes to a log.
    pid_t Target(std::vector<std::string> args) {
        const std::string program = Env("TOLVANE_TEST_BUILD") + "/x11_target";
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        targets_.push_back(pid);
        return pid;
    }

    void EndTarget(pid_t pid) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        for (auto it = targets_.begin(); it != targets_.end(); ++it)
            if (*it == pid) {
                targets_.erase(it);
                break;
            }
    }

    // Polls the lookup as the monitor's wait does, until `done` or 10 s.
    bool Eventually(const std::function<bool()>& done) {
        const long deadline = NowMs() + 10000;
        while (NowMs() < deadline) {
            if (done()) return true;
            usleep(20000);
        }
        return done();
    }

    std::string Dump() {
        std::string text;
        for (const auto& w : list_.TopLevels()) text += std::to_string(w.first) + " \"" + w.second + "\"\n";
        return text;
    }

    X11WindowList list_{nullptr};
    std::vector<pid_t> targets_;
};

TEST_F(WindowListTest, FindsTheWholeCaptionWithoutRegardToCase) {
    Target({"--title", "Caf\xC3\xA9 Cr\xC3\xA8me Window"});
    ASSERT_TRUE(Eventually([&] { return list_.Find("Caf\xC3\xA9 Cr\xC3\xA8me Window") != 0; })) << Dump();
    const uint32_t window = list_.Find("Caf\xC3\xA9 Cr\xC3\xA8me Window");
    EXPECT_EQ(list_.Find("CAF\xC3\x89 CR\xC3\x88ME WINDOW"), window);
    EXPECT_EQ(list_.Find("caf\xC3\xA9 cr\xC3\xA8me window"), window);
    EXPECT_EQ(list_.Find("Caf\xC3\xA9 Cr\xC3\xA8me"), 0u);          // part of it
    EXPECT_EQ(list_.Find("Caf\xC3\xA9 Cr\xC3\xA8me Window "), 0u);  // more than it
    EXPECT_EQ(list_.Find("Cafe Creme Window"), 0u);                   // accents are not case
}

TEST_F(WindowListTest, AnswersWithTheClientWindowNotAFrameOrAChild) {
    Target({"--title", "Parent Of Child", "--child", "Inner Child Caption"});
    ASSERT_TRUE(Eventually([&] { return list_.Find("Parent Of Child") != 0; })) << Dump();
    EXPECT_EQ(list_.Find("Inner Child Caption"), 0u);

    // The window that carries the caption, whoever's frame holds it.
    const uint32_t window = list_.Find("Parent Of Child");
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_NET_WM_NAME"), nullptr);
    xcb_get_property_reply_t* name =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(xcb_get_property_value(name)), xcb_get_property_value_length(name)),
              "Parent Of Child");
    free(name);
    free(atom);
    xcb_disconnect(c);
}

TEST_F(WindowListTest, SeesAWindowAppearBeRenamedAndGo) {
    EXPECT_EQ(list_.Find("Late Comer"), 0u);
    const pid_t pid = Target({"--title", "Late Comer", "--delay", "300", "--rename-after", "1500", "Renamed Comer"});
    ASSERT_TRUE(Eventually([&] { return list_.Find("Late Comer") != 0; })) << Dump();
    const uint32_t window = list_.Find("Late Comer");
    ASSERT_TRUE(Eventually([&] { return list_.Find("Renamed Comer") != 0; })) << Dump();
    EXPECT_EQ(list_.Find("Renamed Comer"), window);
    EXPECT_EQ(list_.Find("Late Comer"), 0u);
    EndTarget(pid);
    EXPECT_TRUE(Eventually([&] { return list_.Find("Renamed Comer") == 0; })) << Dump();
}

TEST_F(WindowListTest, ReadsLatin1WmNameWhenThereIsNoNetWmName) {
    Target({"--title", "\xC3\x84rger Fenster", "--wm-name-only"});
    ASSERT_TRUE(Eventually([&] { return list_.Find("\xC3\xA4rger fenster") != 0; })) << Dump();
}

TEST_F(WindowListTest, FindsAWindowThatIsNeverShownWhereNoManagerListsClients) {
    // Like the lookup on Windows, which finds hidden top-level windows. A
    // manager's client list holds only the windows it manages.
    if (Env("TOLVANE_TEST_WM") == "openbox") GTEST_SKIP() << "openbox lists mapped clients only";
    Target({"--title", "Hidden Window", "--unmapped"});
    ASSERT_TRUE(Eventually([&] { return list_.Find("Hidden Window") != 0; })) << Dump();
}

TEST_F(WindowListTest, ManyWindowsAllFoundAndAQuietDesktopNeedsNoRequest) {
    for (int i = 0; i < 20; ++i) Target({"--title", "Crowd " + std::to_string(i)});
    ASSERT_TRUE(Eventually([&] {
        for (int i = 0; i < 20; ++i)
            if (list_.Find("crowd " + std::to_string(i)) == 0) return false;
        return true;
    })) << Dump();
    // Nothing changes now: a lookup answers from the view and sends the
    // server nothing. A no-op request before and after shows how many
    // requests went out in between.
    usleep(300000);
    list_.Find("crowd 0");
    xcb_connection_t* c = list_.Connection();
    const unsigned before = xcb_no_operation(c).sequence;
    for (int k = 0; k < 100; ++k) EXPECT_EQ(list_.Find("nobody at all"), 0u);
    EXPECT_NE(list_.Find("CROWD 7"), 0u);
    EXPECT_EQ(xcb_no_operation(c).sequence - before, 1u);
}

}  // namespace
