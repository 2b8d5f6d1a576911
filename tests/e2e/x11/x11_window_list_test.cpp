// X11WindowList on a real X server (Xvfb), run once without a window
// manager, once under openbox (which keeps _NET_CLIENT_LIST), once under
// twm (which reparents into frames and keeps no list) and once on a
// display of two screens. The windows are x11_target processes, or made
// by the test on a connection of its own; with_xvfb.sh provides the display.
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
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
    // As the host does once it knows the watched captions.
    WindowListTest() { list_.SetLongestCaption(100); }

    void TearDown() override {
        for (pid_t pid : targets_) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        xcb_disconnect(own_);  // its windows go with it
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

    // Polls the lookup as the monitor's wait does, until `done` or 10 s;
    // meanwhile the connection is read, as the owner's loop does.
    bool Eventually(const std::function<bool()>& done) {
        const long deadline = NowMs() + 10000;
        while (NowMs() < deadline) {
            if (done()) return true;
            usleep(20000);
            list_.ProcessEvents();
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

    // Windows made on the test's own connection, for captions that
    // x11_target cannot set: a child of `parent` with 8-bit properties
    // (name, type, bytes), unmapped (a top-level all the same).
    struct Text {
        const char* property;
        const char* type;
        std::string bytes;
    };
    xcb_window_t MakeWindow(xcb_window_t parent, const std::vector<Text>& properties) {
        const xcb_window_t window = xcb_generate_id(own_);
        xcb_create_window(own_, XCB_COPY_FROM_PARENT, window, parent, 0, 0, 60, 20, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        for (const Text& p : properties)
            xcb_change_property(own_, XCB_PROP_MODE_REPLACE, window, Atom(p.property), Atom(p.type), 8,
                                static_cast<uint32_t>(p.bytes.size()), p.bytes.data());
        Sync();
        return window;
    }
    // Returns once the server has done what the test asked for.
    void Sync() { free(xcb_get_input_focus_reply(own_, xcb_get_input_focus(own_), nullptr)); }
    xcb_window_t Captioned(const std::string& caption, xcb_window_t parent = 0) {
        return MakeWindow(parent ? parent : Root(0), {{"_NET_WM_NAME", "UTF8_STRING", caption}});
    }
    void Destroy(xcb_window_t window) {
        xcb_destroy_window(own_, window);
        Sync();
    }
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(own_, xcb_intern_atom(own_, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply->atom;
        free(reply);
        return atom;
    }
    int Screens() { return xcb_setup_roots_length(xcb_get_setup(own_)); }
    xcb_window_t Root(int screen) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(own_));
        for (int i = 0; i < screen; ++i) xcb_screen_next(&it);
        return it.data->root;
    }

    X11WindowList list_{nullptr};
    std::vector<pid_t> targets_;
    xcb_connection_t* own_ = xcb_connect(nullptr, nullptr);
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
            const xcb_window_t window = MakeWindow(Root(0), {{"WM_NAME", "COMPOUND_TEXT", c.compoundText}});
            ASSERT_TRUE(Eventually([&] { return Seen(c.utf8); })) << locale << " " << c.utf8 << "\n" << Dump();
            Destroy(window);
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

TEST_F(WindowListTest, ANewWindowCostsAFewRequestsWhateverTheDesktopsSize) {
    // The view follows each root's events: a window that comes among many
    // is read alone, not found by asking every window again.
    constexpr int kOthers = 200;
    for (int i = 0; i < kOthers; ++i) Captioned("Other " + std::to_string(i));
    ASSERT_TRUE(Eventually([&] { return Seen("other " + std::to_string(kOthers - 1)); })) << Dump();
    // A manager takes on new windows a while after they are found.
    for (int still = 0, polls = 0; still < 10 && polls < 200; ++polls) {
        const auto view = list_.TopLevels();
        usleep(50000);
        still = list_.TopLevels() == view ? still + 1 : 0;
    }
    xcb_connection_t* c = list_.Connection();
    const unsigned before = xcb_no_operation(c).sequence;
    Target({"--title", "Comes Among Many"});
    ASSERT_TRUE(Eventually([&] { return Seen("Comes Among Many"); })) << Dump();
    usleep(300000);  // and what a manager does with it
    list_.ProcessEvents();
    EXPECT_TRUE(Seen("Comes Among Many"));
    EXPECT_LT(xcb_no_operation(c).sequence - before, 40u) << "requests for one window among " << kOthers;
}

TEST_F(WindowListTest, CountsWindowsThatShareACaption) {
    // Two windows, one caption but for case: found while either is there.
    const xcb_window_t first = Captioned("Twin Caption");
    const xcb_window_t second = Captioned("TWIN CAPTION");
    ASSERT_TRUE(Eventually([&] { return WindowCaptioned("TWIN CAPTION") != 0; })) << Dump();
    EXPECT_TRUE(Seen("twin caption"));
    Destroy(first);
    ASSERT_TRUE(Eventually([&] { return WindowCaptioned("Twin Caption") == 0; })) << Dump();
    EXPECT_TRUE(Seen("twin caption"));
    // A rename takes the window's old caption away, and only its own.
    const xcb_window_t third = Captioned("Twin Caption");
    ASSERT_TRUE(Eventually([&] { return WindowCaptioned("Twin Caption") != 0; })) << Dump();
    xcb_change_property(own_, XCB_PROP_MODE_REPLACE, second, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8, 11,
                        "Twin Parted");
    Sync();
    ASSERT_TRUE(Eventually([&] { return Seen("twin parted"); })) << Dump();
    EXPECT_TRUE(Seen("twin caption"));
    Destroy(third);
    EXPECT_TRUE(Eventually([&] { return !Seen("twin caption"); })) << Dump();
    EXPECT_TRUE(Seen("twin parted"));
}

TEST_F(WindowListTest, AnswersMissingOnlyAfterAllThatTheServerSent) {
    // Found captions may be a moment old; a missing one, which starts a
    // program, never is: a window made just after the last read is there.
    EXPECT_FALSE(Seen("Made Just Now"));
    list_.ProcessEvents();
    Captioned("Made Just Now");
    EXPECT_TRUE(Seen("Made Just Now")) << Dump();
}

TEST_F(WindowListTest, ACaptionLongerThanTheLongestTitleIsCutAndMatchesNothing) {
    X11WindowList list(nullptr);
    list.SetLongestCaption(8);
    const std::string clef = "\xF0\x9D\x84\x9E";  // 4 bytes of UTF-8
    std::string eightClefs, eAcutes, upperEAcutes;
    for (int i = 0; i < 8; ++i) eightClefs += clef, eAcutes += "\xC3\xA9", upperEAcutes += "\xC3\x89";
    const std::string huge(256 * 1024, 'x');  // a title that a program filled
    const std::vector<Text> windows[] = {
        {{"_NET_WM_NAME", "UTF8_STRING", eightClefs}},
        {{"_NET_WM_NAME", "UTF8_STRING", eAcutes}},
        {{"_NET_WM_NAME", "UTF8_STRING", "abcdefgh\xC3\xA9"}},
        {{"_NET_WM_NAME", "UTF8_STRING", huge}},
        {{"WM_NAME", "STRING", "Latin \xC4r"}},
        {{"WM_NAME", "STRING", huge + "y"}},
    };
    for (int round = 0; round < 10; ++round)
        for (const auto& properties : windows) MakeWindow(Root(0), properties);
    const struct mallinfo2 before = mallinfo2();
    auto seen = [&](const std::string& title) { return list.Find(title) == Presence::Present; };
    ASSERT_TRUE(Eventually([&] { return seen("latin \xC3\xA4r"); }));
    EXPECT_TRUE(seen(eightClefs));     // exactly as long as the longest, in 32 bytes
    EXPECT_TRUE(seen(upperEAcutes));
    EXPECT_FALSE(seen("abcdefgh"));    // one character more than it
    EXPECT_FALSE(seen("xxxxxxxx"));
    // What the view keeps of 20 captions of 256 KiB: 9 characters each.
    const struct mallinfo2 after = mallinfo2();
    EXPECT_LT(after.uordblks + after.hblkhd, before.uordblks + before.hblkhd + 256 * 1024);
    int cut = 0;
    for (const auto& w : list.TopLevels()) cut += w.second == "xxxxxxxxx";
    EXPECT_EQ(cut, 20);

    // A longer title looked up: the captions that were cut are read again.
    EXPECT_TRUE(seen("ABCDEFGH\xC3\x89"));
    EXPECT_FALSE(seen("xxxxxxxxx"));
}

TEST_F(WindowListTest, AStringCaptionOfUtf8BytesAnswersToBothReadings) {
    // As older programs set WM_NAME, and as tools show it.
    MakeWindow(Root(0), {{"WM_NAME", "STRING", "Caf\xC3\xA9 Cr\xC3\xA8me"}});
    ASSERT_TRUE(Eventually([&] { return Seen("CAF\xC3\x89 CR\xC3\x88ME"); })) << Dump();
    EXPECT_TRUE(Seen("Caf\xC3\x83\xC2\xA9 Cr\xC3\x83\xC2\xA8me"));  // each byte a Latin-1 letter
}

TEST_F(WindowListTest, FindsWindowsOnEveryScreen) {
    if (Screens() < 2) GTEST_SKIP() << "a display of one screen (see x11_window_list_two_screens)";
    Captioned("Second Screen Window", Root(1));
    EXPECT_TRUE(Eventually([&] { return Seen("Second Screen Window"); })) << Dump();
}

TEST_F(WindowListTest, TrustsNoManagerThatHasGone) {
    // What a manager that was killed leaves on the root: its check window
    // named, gone or no longer naming itself, and its client list, stale.
    // Its clients, found below their frames, count all the same.
    if (Env("TOLVANE_TEST_WM") != "none") GTEST_SKIP() << "sets the manager's properties itself";
    for (const bool checkWindowGone : {true, false}) {
        const xcb_window_t check = MakeWindow(Root(0), {});
        if (checkWindowGone) Destroy(check);
        const xcb_window_t frame = MakeWindow(Root(0), {});
        MakeWindow(frame, {{"_NET_WM_NAME", "UTF8_STRING", "Framed Client"}, {"WM_STATE", "WM_STATE", "1"}});
        xcb_change_property(own_, XCB_PROP_MODE_REPLACE, Root(0), Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 0,
                            nullptr);
        xcb_change_property(own_, XCB_PROP_MODE_REPLACE, Root(0), Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW,
                            32, 1, &check);
        Sync();
        ASSERT_TRUE(Eventually([&] { return Seen("Framed Client"); })) << checkWindowGone << "\n" << Dump();
        xcb_delete_property(own_, Root(0), Atom("_NET_SUPPORTING_WM_CHECK"));
        xcb_delete_property(own_, Root(0), Atom("_NET_CLIENT_LIST"));
        Destroy(frame);
        if (!checkWindowGone) Destroy(check);
        ASSERT_TRUE(Eventually([&] { return !Seen("Framed Client"); })) << Dump();
    }
}

}  // namespace
