// The X11 host in this process, on Xvfb: what the end-to-end tests cannot
// see from outside — the rows of List1, the layout after a resize, the
// keyboard focus, the close paths, and ticks under a message box.
#include <FL/Fl.H>
#include <gtest/gtest.h>
#include <unistd.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/form1.h"
#include "platform/linux/started_child.h"
#include "platform/fltk/fltk_form.h"
#include "platform/linux/linux_platform.h"
// Last: Xlib's macros would clash with gtest's names.
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace {

// The real files, in a folder of the test's own.
class FolderFiles : public PosixFileSystem {
public:
    std::string folder;
    std::string AppDirectory() override { return folder; }
};

// The Linux platform and a runtime on it, as main makes them, with the
// files in that folder.
struct FolderHost {
    LinuxPlatform platform;
    FolderFiles files;
    Host roles{platform.window, platform.window, platform.desktop, platform.processes, files, platform.clock};
    Runtime program{roles, LoneLineFeed::EndsLine};

    X11FormWindow& Window() { return platform.window; }
    FltkForm& Form() { return platform.window.Form(); }
};

// Form events that only record what arrives.
class Recorder : public FormEvents {
public:
    std::vector<std::string> events;
    int ticks = 0;
    void OnLoad() override { events.push_back("load"); }
    void OnUnload(int16_t& cancel) override {
        events.push_back("unload");
        cancel = 0;
    }
    void OnTerminate() override { events.push_back("terminate"); }
    void OnTick() override { ++ticks; }
};

class X11HostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { host_ = new FolderHost; }
    static void TearDownTestSuite() {
        delete host_;
        host_ = nullptr;
    }

    void SetUp() override {
        char pattern[] = "/tmp/tolvane-host-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        host_->files.folder = pattern;
    }
    void TearDown() override {
        if (host_->Window().FormCreated()) host_->Form().Window().hide();
        std::system(("rm -rf '" + host_->files.folder + "'").c_str());
    }

    void WriteSettings(const std::string& text) {
        std::ofstream(host_->files.folder + "/tolvane.ini", std::ios::binary) << text;
    }

    std::string Log() {
        std::ifstream in(host_->files.folder + "/Tolvane.log", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The captions that List1's rows show: their texts without the "@." (or
    // the "@" before a caption's own "@") that ends FLTK's formats.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        Fl_Hold_Browser& list = host_->Form().List1();
        for (int line = 1; line <= list.size(); ++line) {
            const std::string text = list.text(line);
            const bool literal = text.compare(0, 2, "@.") == 0 || text.compare(0, 2, "@@") == 0;
            EXPECT_TRUE(literal) << "FLTK formats row " << line << ": " << text;
            rows.push_back(literal ? text.substr(text[1] == '.' ? 2 : 1) : text);
        }
        return rows;
    }

    // How many of List1's pixels on the screen are red.
    int RedPixelsOfList1() {
        Fl_Hold_Browser& list = host_->Form().List1();
        host_->Form().Window().make_current();
        std::unique_ptr<uchar[]> rgb(fl_read_image(nullptr, list.x(), list.y(), list.w(), list.h()));
        int red = 0;
        for (int i = 0; i < list.w() * list.h(); ++i) {
            const uchar* pixel = &rgb[3 * i];
            if (pixel[0] > 128 && pixel[1] < 96 && pixel[2] < 96) ++red;
        }
        return red;
    }

    // Delivers events for about `ms` milliseconds.
    void PumpFor(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            host_->platform.desktop.WaitForEvents(10);
            host_->Window().PumpEvents();
        }
    }

    static FolderHost* host_;
};

FolderHost* X11HostTest::host_ = nullptr;

TEST_F(X11HostTest, LoadsTheWorkedExampleIntoList1ThenShowsTheWindowLaidOut) {
    WriteSettings(
        "; watched programs\r\n"
        "TITLE=Line Monitor - Station 1\r\n"
        "PROGRAM=C:\\Plant\\linemon.exe /station=1\r\n"
        "\r\n"
        "title=Queue Console\r\n"
        "Program=C:\\Tools\\queue.exe\r\n"
        "PROGRAM=C:\\Tools\\queue.exe /restart\r\n"
        "TITLE=Queue Console\r\n"
        // Rows that a browser would format, split or drop if it could.
        "TITLE=@b@C1 not bold\r\n"
        "TITLE=@.@C1 still not red @\r\n"
        "TITLE=tab\there\r\n"
        "TITLE=\r\n"
        "TITLE=   \r\n");
    // The runtime's start, with a look at the window as the load begins
    // and as it ends.
    struct LookingForm1 : Form1 {
        using Form1::Form1;
        std::vector<bool> shownAtLoad;
        FolderHost* host = nullptr;
        void OnLoad() override {
            shownAtLoad.push_back(host->Form().Window().shown());
            Form1::OnLoad();
            shownAtLoad.push_back(host->Form().Window().shown());
        }
    } form(host_->program);
    form.host = host_;
    ASSERT_TRUE(host_->program.Start(form));
    Fl_Double_Window& window = host_->Form().Window();
    EXPECT_EQ(form.shownAtLoad, (std::vector<bool>{false, false}));  // shown only after the load
    const std::vector<std::string> rows = {"Line Monitor - Station 1", "Queue Console", "Queue Console",
                                           "@b@C1 not bold", "@.@C1 still not red @", "tab\there", "", "   "};
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(form.Entries(2).Program, "C:\\Tools\\queue.exe /restart");
    EXPECT_NE(Log().find(" -> Started\r\n"), std::string::npos);
    EXPECT_NE(Log().find(" -> Loaded Settings\r\n"), std::string::npos);

    PumpFor(100);
    EXPECT_TRUE(window.shown());
    EXPECT_EQ(RedPixelsOfList1(), 0) << "\"@C1\" drew a row in red";
    EXPECT_STREQ(window.label(), "Tolvane");
    EXPECT_EQ(Fl::focus(), &host_->Form().List1());
    EXPECT_EQ(host_->platform.desktop.FindWindowA(nullptr, "TOLVANE"), Presence::Present);  // its own window counts too

    // 96 dpi on the test's display (Xft.dpi).
    Fl_Hold_Browser& list = host_->Form().List1();
    Fl_Box& label = host_->Form().Label1();
    EXPECT_EQ(window.w(), 375);
    EXPECT_EQ(window.h(), 124);
    EXPECT_EQ((std::vector<int>{list.x(), list.y(), list.w(), list.h()}), (std::vector<int>{4, 24, 365, 95}));
    EXPECT_EQ((std::vector<int>{label.x(), label.y(), label.w(), label.h()}), (std::vector<int>{4, 4, 93, 17}));
    EXPECT_STREQ(label.label(), "Monitoring...");
    EXPECT_EQ(label.labelfont(), FL_HELVETICA_BOLD);
    EXPECT_EQ(label.labelsize(), 13);  // 9.75 pt

    // Nothing moves or grows with the window, larger or smaller.
    for (auto size : {std::make_pair(700, 400), std::make_pair(120, 60)}) {
        window.size(size.first, size.second);
        PumpFor(50);
        EXPECT_EQ((std::vector<int>{list.x(), list.y(), list.w(), list.h()}), (std::vector<int>{4, 24, 365, 95}));
        EXPECT_EQ((std::vector<int>{label.x(), label.y(), label.w(), label.h()}), (std::vector<int>{4, 4, 93, 17}));
    }
}

// Linux editors save LF line ends; they end lines here like CR LF and CR.
TEST_F(X11HostTest, ASettingsFileWithLfLineEndsLoadsLineByLine) {
    WriteSettings("; saved by nano\nTITLE=First\nPROGRAM=first --x\rTITLE=Second\r\n");
    Form1 form(host_->program);
    ASSERT_TRUE(host_->program.Start(form));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(form.Entries(1).Program, "first --x");
}

TEST_F(X11HostTest, RowOperations) {
    host_->Window().CreateForm(host_->program);
    host_->Window().AppendRow("first");
    host_->Window().AppendRow("second");
    host_->Window().SetRowText(1, "Restarting second");
    host_->Window().Redraw();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"first", "Restarting second"}));
    try {
        host_->Window().SetRowText(2, "no such row");
        ADD_FAILURE() << "set a row that does not exist";
    } catch (const HostError& error) {
        EXPECT_EQ(error.number, kErrorSubscriptOutOfRange);
    }
    EXPECT_THROW(host_->Window().SetRowText(-1, "x"), HostError);

    host_->Window().ClearRows();
    EXPECT_TRUE(Rows().empty());
    for (int i = 0; i < 32767; ++i) host_->Window().AppendRow("row " + std::to_string(i));
    EXPECT_EQ(host_->Form().List1().size(), 32767);
    host_->Window().SetRowText(32766, "last");
    EXPECT_EQ(Rows().back(), "last");
}

TEST_F(X11HostTest, EscapeDoesNotCloseACloseRequestDoes) {
    Recorder recorder;
    ASSERT_TRUE(host_->program.Start(recorder));
    PumpFor(50);
    Fl_Double_Window& window = host_->Form().Window();

    Fl::e_keysym = FL_Escape;
    Fl::e_text = const_cast<char*>("\x1b");
    Fl::e_length = 1;
    Fl::handle(FL_KEYBOARD, &window);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"load"});

    Fl::handle(FL_CLOSE, &window);  // what the close button sends
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"load", "unload", "terminate"}));
    EXPECT_FALSE(window.shown());
}

TEST_F(X11HostTest, SigtermIsACloseRequestAlsoInsideACycle) {
    Recorder recorder;
    ASSERT_TRUE(host_->program.Start(recorder));
    PumpFor(50);

    raise(SIGTERM);
    host_->platform.desktop.WaitForEvents(5000);  // woken by the signal, long before 5 s
    host_->Window().PumpEvents();         // where a cycle lets events in
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"load", "unload", "terminate"}));
}

TEST_F(X11HostTest, ACloseThatIsDueGoesBeforeADueTick) {
    // As after a stalled X server: the tick is overdue and a close waits,
    // by signal or from the window manager, when the host looks again.
    struct TickRecorder : Recorder {
        void OnTick() override { events.push_back("tick"); }
    };
    for (const char* close : {"SIGTERM", "WM_DELETE_WINDOW"}) {
        TickRecorder recorder;
        ASSERT_TRUE(host_->program.Start(recorder));
        PumpFor(50);
        host_->Window().SetTimerInterval(20);
        usleep(100000);
        if (std::string(close) == "SIGTERM") {
            raise(SIGTERM);
        } else {
            Display* d = XOpenDisplay(nullptr);
            ASSERT_NE(d, nullptr);
            XEvent event = {};
            event.xclient.type = ClientMessage;
            event.xclient.window = fl_xid(&host_->Form().Window());
            event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
            XSendEvent(d, event.xclient.window, False, NoEventMask, &event);
            XCloseDisplay(d);
            usleep(50000);  // in the host's socket, not yet read
        }
        for (int k = 0; k < 50 && recorder.events.size() < 2; ++k) {
            host_->platform.desktop.WaitForEvents(10);
            host_->Window().PumpEvents();
        }
        host_->Window().SetTimerInterval(0);
        ASSERT_GE(recorder.events.size(), 2u) << close;
        EXPECT_EQ(recorder.events[1], "unload") << close;  // after the load, before any tick
    }
}

TEST_F(X11HostTest, NoTickUnderAMessageBox) {
    Recorder recorder;
    ASSERT_TRUE(host_->program.Start(recorder));
    host_->Window().SetTimerInterval(50);

    // The box stays up for 600 ms, long enough for a dozen ticks to fall due.
    Fl::add_timeout(0.6, [](void*) {
        if (Fl_Window* box = Fl::modal()) box->hide();
    });
    testing::internal::CaptureStderr();
    host_->program.ShowMessage("Unknown line in tolvane.ini : \r\n  TITLE=x", FormWindow::kStyleError, "ERROR!");
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderrText, "Tolvane: ERROR!: Unknown line in tolvane.ini : \r\n  TITLE=x\n");
    EXPECT_EQ(recorder.ticks, 0);

    PumpFor(400);  // and the timer still runs once the box is gone
    EXPECT_GT(recorder.ticks, 0);
    host_->Window().SetTimerInterval(0);
    const int ticks = recorder.ticks;
    PumpFor(200);
    EXPECT_EQ(recorder.ticks, ticks);
}

TEST_F(X11HostTest, AStartedProgramTellsHowItEndedAndItsEndWakesTheWait) {
    using Kind = ProcessEnd::Kind;
    struct Case {
        const char* commandLine;
        bool killedHere;  // still running until the test sends SIGTERM
        Kind kind;
        uint32_t number;
    } cases[] = {
        {"/bin/sh -c 'sleep 0.2; exit 3'", false, Kind::Exited, 3},
        {"/bin/sh -c 'sleep 0.2; kill -9 $$'", false, Kind::Signalled, 9},
        {"sleep 30", true, Kind::Signalled, SIGTERM},
    };
    for (const Case& c : cases) {
        std::unique_ptr<StartedProgram> program = host_->platform.processes.StartProgram(c.commandLine, Processes::kShowNoActivate);
        const int pid = dynamic_cast<ChildProcess&>(*program).Pid();
        EXPECT_FALSE(program->End().Ended()) << c.commandLine;
        if (c.killedHere) {
            host_->platform.desktop.WaitForEvents(300);
            EXPECT_FALSE(program->End().Ended()) << c.commandLine;
            kill(pid, SIGTERM);
        }
        // A wait that the end did not wake would last a minute.
        const auto start = std::chrono::steady_clock::now();
        while (!program->End().Ended() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            host_->platform.desktop.WaitForEvents(60000);
        const ProcessEnd end = program->End();
        EXPECT_EQ(end.kind, c.kind) << c.commandLine;
        EXPECT_EQ(end.number, c.number) << c.commandLine;
        EXPECT_GE(end.millisecondsAgo, 0) << c.commandLine;
        EXPECT_LT(end.millisecondsAgo, 20000) << c.commandLine;
        // Reaped: no zombie is left.
        EXPECT_NE(access(("/proc/" + std::to_string(pid)).c_str(), F_OK), 0) << c.commandLine;
    }
}

}  // namespace
