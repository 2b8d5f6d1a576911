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

#include <clocale>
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

    bool Seen(const std::string& title) { return list_.Find(title) == Presence::Present; }
    // The window of the view whose caption is `title` exactly; 0 if none.
    uint32_t WindowCaptioned(const std::string& title) {
        for (const auto& w : list_.TopLevels())
            if (w.second == title) return w.first;
        return 0;
    }

    X11WindowList list_{nullptr};
    std::vector<pid_t> targets_;
};

TEST_F(WindowListTest, FindsTheWholeCaptionWithoutRegardToCase) {
    Target({"--title", "Caf\xC3\xA9 Cr\xC3\xA8me Window"});
    ASSERT_TRUE(Eventually([&] { return Seen("Caf\xC3\xA9 Cr\xC3\xA8me Window"); })) << Dump();
    EXPECT_TRUE(Seen("CAF\xC3\x89 CR\xC3\x88ME WINDOW"));
    EXPECT_TRUE(Seen("caf\xC3\xA9 cr\xC3\xA8me window"));
    EXPECT_FALSE(Seen("Caf\xC3\xA9 Cr\xC3\xA8me"));          // part of it
    EXPECT_FALSE(Seen("Caf\xC3\xA9 Cr\xC3\xA8me Window "));  // more than it
    EXPECT_FALSE(Seen("Cafe Creme Window"));                   // accents are not case
}

TEST_F(WindowListTest, AnswersWithTheClientWindowNotAFrameOrAChild) {
    Target({"--title", "Parent Of Child", "--child", "Inner Child Caption"});
    ASSERT_TRUE(Eventually([&] { return Seen("Parent Of Child"); })) << Dump();
    EXPECT_FALSE(Seen("Inner Child Caption"));

    // The window that carries the caption, whoever's frame holds it.
    const uint32_t window = WindowCaptioned("Parent Of Child");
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
    EXPECT_FALSE(Seen("Late Comer"));
    const pid_t pid = Target({"--title", "Late Comer", "--delay", "300", "--rename-after", "1500", "Renamed Comer"});
    ASSERT_TRUE(Eventually([&] { return Seen("Late Comer"); })) << Dump();
    const uint32_t window = WindowCaptioned("Late Comer");
    ASSERT_TRUE(Eventually([&] { return Seen("Renamed Comer"); })) << Dump();
    EXPECT_EQ(WindowCaptioned("Renamed Comer"), window);
    EXPECT_FALSE(Seen("Late Comer"));
    EndTarget(pid);
    EXPECT_TRUE(Eventually([&] { return !Seen("Renamed Comer"); })) << Dump();
}

TEST_F(WindowListTest, ReadsLatin1WmNameWhenThereIsNoNetWmName) {
    Target({"--title", "\xC3\x84rger Fenster", "--wm-name-only"});
    ASSERT_TRUE(Eventually([&] { return Seen("\xC3\xA4rger fenster"); })) << Dump();
}

TEST_F(WindowListTest, FindsHiddenAndUnmanagedWindowsUnderEveryManager) {
    // Like the lookup on Windows, which finds hidden top-level windows: a
    // window counts whether a manager lists it or not.
    const struct {
        const char* title;
        std::vector<std::string> options;
    } cases[] = {
        {"Never Mapped Window", {"--unmapped"}},
        {"Withdrawn Window", {"--withdraw-after", "500"}},  // hidden in a tray
        {"Override Redirect Window", {"--override-redirect"}},  // a desktop widget
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--title", c.title};
        args.insert(args.end(), c.options.begin(), c.options.end());
        Target(args);
    }
    usleep(1500000);  // the withdrawal is done and the manager has seen it
    for (const auto& c : cases) {
        ASSERT_TRUE(Eventually([&] { return Seen(c.title); })) << c.title << "\n" << Dump();
        // And it stays found: no later event of the manager drops it.
        for (int k = 0; k < 10; ++k, usleep(50000)) EXPECT_TRUE(Seen(c.title)) << c.title;
    }
}

TEST_F(WindowListTest, AWindowStaysFoundWhileTheManagerRestarts) {
    // openbox --restart lets go of every client and takes them on again,
    // its list empty in between.
    if (Env("TOLVANE_TEST_WM") != "openbox") GTEST_SKIP() << "openbox restarts in place";
    Target({"--title", "Through The Restart"});
    ASSERT_TRUE(Eventually([&] { return Seen("Through The Restart"); })) << Dump();
    usleep(500000);  // managed by now
    ASSERT_EQ(std::system("openbox --restart"), 0);
    int missing = 0;
    for (const long end = NowMs() + 3000; NowMs() < end; usleep(2000))
        missing += !Seen("Through The Restart");
    EXPECT_EQ(missing, 0) << Dump();
}

// A window made on a connection of the test's own, whose WM_NAME is of
// type COMPOUND_TEXT, as Xt programs set it outside Latin-1.
class CompoundTextWindow {
public:
    explicit CompoundTextWindow(const std::string& bytes) : c_(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 60, 20, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 13, "COMPOUND_TEXT"), nullptr);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, atom->atom, 8,
                            static_cast<uint32_t>(bytes.size()), bytes.data());
        free(atom);
        xcb_map_window(c_, window_);
        xcb_flush(c_);
    }
    ~CompoundTextWindow() { xcb_disconnect(c_); }

private:
    xcb_connection_t* c_;
    xcb_window_t window_ = 0;
};

TEST_F(WindowListTest, DecodesCompoundTextCaptionsWhateverTheUserLocale) {
    const struct {
        const char* compoundText;
        const char* utf8;
    } cases[] = {
        {"\x1b-F\xD9\xEC\xDD\xE3\xE1", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1"},  // Greek, ISO 8859-7
        {"Preis 5 \x1b-b\xA4", "Preis 5 \xE2\x82\xAC"},                       // the euro, ISO 8859-15
        {"\x1b-B\xA3\xF3" "d\xBC", "\xC5\x81\xC3\xB3" "d\xC5\xBA"},              // Polish, ISO 8859-2
        {"\x1b-L\xBC\xDE\xE1\xDA\xD2\xD0",                                    // Cyrillic, ISO 8859-5
         "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
        {"\x1b$)B\xC6\xFC\xCB\xDC\xB8\xEC", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},  // Japanese, JIS X 0208
        {"Caf\xE9 \x1b%G\xE2\x82\xAC\x1b%@ \xE9", "Caf\xC3\xA9 \xE2\x82\xAC \xC3\xA9"},  // Latin-1 and UTF-8 parts
    };
    // And a user's locale of another encoding, made for this test alone.
    const std::string folder = Env("TOLVANE_TEST_WORK") + "/locales";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "' && localedef -i el_GR -f ISO-8859-7 '" + folder +
                           "/el_GR.ISO-8859-7'").c_str()),
              0)
        << "localedef (the locales package) made no el_GR.ISO-8859-7";
    setenv("LOCPATH", folder.c_str(), 1);
    for (const char* locale : {"C", "C.UTF-8", "el_GR.ISO-8859-7"}) {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        for (const auto& c : cases) {
            CompoundTextWindow window(c.compoundText);
            ASSERT_TRUE(Eventually([&] { return Seen(c.utf8); })) << locale << " " << c.utf8 << "\n" << Dump();
        }
        // The conversion leaves the program's own locale as it was.
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), locale);
    }
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
}

TEST_F(WindowListTest, ManyWindowsAllFoundAndAQuietDesktopNeedsNoRequest) {
    for (int i = 0; i < 20; ++i) Target({"--title", "Crowd " + std::to_string(i)});
    ASSERT_TRUE(Eventually([&] {
        for (int i = 0; i < 20; ++i)
            if (!Seen("crowd " + std::to_string(i))) return false;
        return true;
    })) << Dump();
    // Nothing changes now: a lookup answers from the view and sends the
    // server nothing. A no-op request before and after shows how many
    // requests went out in between.
    // A manager takes on new windows a while after they are found.
    for (int still = 0, polls = 0; still < 10 && polls < 200; ++polls) {
        const auto view = list_.TopLevels();
        usleep(50000);
        still = list_.TopLevels() == view ? still + 1 : 0;
    }
    list_.Find("crowd 0");
    xcb_connection_t* c = list_.Connection();
    const unsigned before = xcb_no_operation(c).sequence;
    for (int k = 0; k < 100; ++k) EXPECT_FALSE(Seen("nobody at all"));
    EXPECT_TRUE(Seen("CROWD 7"));
    EXPECT_EQ(xcb_no_operation(c).sequence - before, 1u);
}

}  // namespace
