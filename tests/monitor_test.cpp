// OnTick, one monitor cycle: what it looks up, logs, shows, starts and
// pumps, step by step.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/layout.h"
#include "fake_host.h"
#include "monitor/on_tick.h"
#include "watchlist/load_settings.h"

namespace {

// A desktop with a loaded watch list.
struct Desk {
    FakeHost host;
    WatchList Entries;
    // Zero lets the cycle run; the tests set -1 to stop it.
    int16_t Stopping = 0;

    // Loading leaves its own entries in the journal and the log. Both are emptied afterwards, so
    // that what a test compares comes from its ticks alone. Windows and programs are scripted by
    // the test itself.
    void Load(const std::string& settings) {
        host.Settings() = settings;
        Load_Settings(host.Program(), Entries);
        host.journal.clear();
        host.files.erase(host.Path("Tolvane.log"));
    }
    // The journal without the opening of the log file.
    std::vector<std::string> Steps() const {
        std::vector<std::string> steps;
        // Only entries that begin with OpenAppend are dropped. The lines written to the log stay,
        // as "Log ..." entries, so their order among the other steps is still checked.
        for (const std::string& entry : host.journal)
            if (entry.rfind("OpenAppend", 0) != 0) steps.push_back(entry);
        return steps;
    }
    // OnTick has to see Stopping change while it runs, since the pump hooks set it in the middle
    // of a cycle.
    void Tick() { OnTick(host.Program(), Entries, Stopping, layout::kTimer1Interval); }
};

// TEST_F gives each test a new desk. Tests that loop over a table make a Desk for every case
// instead, because the journal, the pump count and the clock would carry over.
struct Monitor : ::testing::Test, Desk {};

const char kExample[] =
    "TITLE=Clock\r\nPROGRAM=C:\\Tools\\clock.exe\r\n"
    "TITLE=Report Viewer\r\nPROGRAM=C:\\Tools\\viewer.exe /auto\r\n";

TEST_F(Monitor, TheExampleStepByStep) {
    Load(kExample);
    // Clock is there, so it costs one lookup and its row is never written; only the viewer goes
    // through a restart.
    host.windows = {"Clock"};
    // The viewer's window exists four seconds after the start: the 161st poll.
    host.programs["C:\\Tools\\viewer.exe /auto"] = {"Report Viewer", 160};
    Tick();

    std::vector<std::string> expected = {
        "FindWindowA Clock",
        "FindWindowA Report Viewer",
        "Log Restarting Report Viewer",
        "SetRowText 1 Restarting Report Viewer", "Redraw", "PumpEvents",
        "StartProgram C:\\Tools\\viewer.exe /auto 4",
    };
    // Each round looks the window up, pumps, then waits. The pump follows even the poll that finds
    // the window, but no wait does: 161 polls, 161 pumps and 160 waits. A wait asks for 1000 ms
    // and the fake host ends it after 25, so 160 of them take the four seconds between the two log
    // lines.
    for (int poll = 1; poll <= 161; ++poll) {
        expected.push_back("FindWindowA Report Viewer");
        expected.push_back("PumpEvents");
        if (poll < 161) expected.push_back("Wait 1000");  // the wait never spins, and sleeps until news
    }
    for (const char* step : {"Log Restarted Report Viewer", "SetRowText 1 Report Viewer", "Redraw",
                             "PumpEvents"})
        expected.push_back(step);
    EXPECT_EQ(Steps(), expected);
    EXPECT_EQ(host.LogLines(), (std::vector<std::string>{"14:03.27 -> Restarting Report Viewer",
                                                         "14:03.31 -> Restarted Report Viewer"}));
    EXPECT_EQ(host.rows, (std::vector<std::string>{"Clock", "Report Viewer"}));
}

TEST_F(Monitor, EveryWindowPresentChangesNothing) {
    Load(kExample);
    // A window that is present causes no log line, row change or pump, so a quiet cycle is lookups
    // alone.
    host.windows = {"CLOCK", "report viewer"};  // case ignored
    Tick();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"FindWindowA Clock", "FindWindowA Report Viewer"}));
    EXPECT_TRUE(host.LogLines().empty());
    EXPECT_TRUE(host.started.empty());
}

TEST_F(Monitor, StoppingSetAtTheTickDoesNothing) {
    Load(kExample);
    Stopping = -1;
    Tick();
    // The whole journal is checked, not Steps(), so even an opening of the log file would fail the
    // test.
    EXPECT_TRUE(host.journal.empty());
}

TEST_F(Monitor, StoppingSetDuringThePumpAfterRestarting) {
    Load("TITLE=A\r\nPROGRAM=a\r\nTITLE=B\r\nPROGRAM=b\r\n");
    host.onPump = [&](int pump) {
        // Pump 1 is the one that shows the "Restarting" row, before the program is started.
        if (pump == 1) Stopping = -1;
    };
    Tick();
    // The program is still started; the wait ends at its first test; the
    // slots after this one are not looked at.
    EXPECT_EQ(Steps(), (std::vector<std::string>{
                           "FindWindowA A", "Log Restarting A", "SetRowText 0 Restarting A", "Redraw",
                           "PumpEvents", "StartProgram a 4", "Log Restarted A", "SetRowText 0 A",
                           "Redraw", "PumpEvents"}));
}

TEST_F(Monitor, StoppingSetDuringTheWait) {
    Load("TITLE=A\r\nPROGRAM=a\r\nTITLE=B\r\nPROGRAM=b\r\n");
    host.programs["a"].never = true;
    host.onPump = [&](int pump) {
        // Pump 1 comes before the start and pump k + 1 follows poll k, so pump 5 stops the wait
        // after its fourth poll. A wait ended by Stopping goes on to log "Restarted" and restore
        // the row, as if the window had been found; then the cycle ends before B.
        if (pump == 5) Stopping = -1;
    };
    Tick();
    EXPECT_EQ(host.LogMessages(), (std::vector<std::string>{"Restarting A", "Restarted A"}));
    EXPECT_EQ(host.started, std::vector<std::string>{"a"});
    EXPECT_EQ(host.Journal("FindWindowA B").size(), 0u);
    EXPECT_EQ(host.rows[0], "A");
}

TEST(MonitorCases, WindowAppearances) {
    struct Case {
        const char* name;
        std::string settings;
        std::function<void(FakeHost&)> script;
        std::vector<std::string> started;
        // A window scripted for n more lookups is found by poll n + 1, so 2 gives 3 polls and 0
        // gives 1.
        size_t polls;  // lookups after the start
    } cases[] = {
        {"two entries with the same title: the second finds the first's window",
         "TITLE=Same\r\nPROGRAM=one\r\nTITLE=Same\r\nPROGRAM=two\r\n",
         [](FakeHost& h) { h.programs["one"] = {"Same", 2}; }, {"one"}, 3},
        {"the window returns before the start: started anyway, one poll",
         "TITLE=Back\r\nPROGRAM=p\r\n",
         [](FakeHost& h) { h.onPump = [&h](int pump) { if (pump == 1) h.windows.insert("Back"); }; },
         {"p"}, 1},
        {"the window exists at the first poll", "TITLE=Quick\r\nPROGRAM=q\r\n",
         [](FakeHost& h) { h.programs["q"] = {"Quick", 0}; }, {"q"}, 1},
        {"an empty title is looked up like any other", "TITLE=\r\nPROGRAM=e\r\n",
         [](FakeHost& h) { h.programs["e"] = {"", 1}; }, {"e"}, 2},
    };
    for (const Case& c : cases) {
        Desk d;
        FakeHost& host = d.host;
        d.Load(c.settings);
        c.script(host);
        d.Tick();
        EXPECT_EQ(host.started, c.started) << c.name;
        const auto lookups = host.Journal("FindWindowA");
        // Each entry is looked up once before anything is started, and that lookup is no poll.
        // Only the first case has a program named "two", hence two entries: 5 lookups less 2 leave
        // its 3 polls.
        const size_t entries = c.settings.find("two") != std::string::npos ? 2 : 1;
        EXPECT_EQ(lookups.size() - entries, c.polls) << c.name;
        EXPECT_EQ(host.LogMessages().back().rfind("Restarted ", 0), 0u) << c.name;
        // Waits lie between polls, so a window found by the first poll costs none.
        EXPECT_EQ(host.waits, static_cast<int>(c.polls) - 1) << c.name;
    }
}

TEST_F(Monitor, ACaptionTheDesktopCannotTellAboutStartsNothing) {
    Load("TITLE=Unsure\r\nPROGRAM=unsure\r\nTITLE=Gone\r\nPROGRAM=gone\r\n");
    // Unknown is not taken for missing, so Unsure is neither started nor polled, and its row stays
    // as it was.
    host.undecided = {"UNSURE"};  // case ignored
    host.programs["gone"] = {"Gone", 3};
    // While the started program's window is missing, its caption turns
    // undecided too: the wait goes on until the window is there.
    host.onPump = [&](int pump) {
        // By pump 1 the first lookup of Gone has already answered Absent, so its restart is under
        // way. The polls then answer Unknown, which does not end the wait; only Present does.
        if (pump == 1) host.undecided.insert("Gone");
    };
    Tick();
    EXPECT_EQ(host.started, std::vector<std::string>{"gone"});
    EXPECT_EQ(host.LogMessages(), (std::vector<std::string>{"Restarting Gone", "Restarted Gone"}));
    EXPECT_EQ(host.rows, (std::vector<std::string>{"Unsure", "Gone"}));
    EXPECT_EQ(host.Journal("FindWindowA Unsure").size(), 1u);
    EXPECT_EQ(host.Journal("FindWindowA Gone").size(), 1u + 4u);  // the lookup and four polls
}

TEST_F(Monitor, SpareSlotsAreSkipped) {
    Load("TITLE=only\r\n");
    host.windows = {"only"};
    Tick();
    // A spare slot is not the same as an entry with an empty title: that one is looked up, while a
    // spare slot leaves no "FindWindowA " step here.
    EXPECT_EQ(Steps(), std::vector<std::string>{"FindWindowA only"});
}

// The upper bound lies above 32767, the largest int16_t, so a 16-bit counter could not run through
// all the slots. The rows still fit: w1 is row 0 and w32767 is row 32766.
TEST_F(Monitor, ABoundOf32770IsWatchedWithoutOverflow) {
    std::string settings;
    for (int i = 1; i <= 32767; ++i) settings += "TITLE=w" + std::to_string(i) + "\r\n";
    Load(settings);
    ASSERT_EQ(Entries.UpperBound(), 32770);
    for (int i = 1; i <= 32766; ++i) host.windows.insert("w" + std::to_string(i));
    Tick();  // the last entry has no program: it cannot start
    // One lookup for each entry; the failed start of the last one is followed by no poll.
    EXPECT_EQ(host.lookups, 32767);
    // The prefix matches only the write that puts the bare title back, because the earlier one
    // reads "SetRowText 32766 Restarting w32767".
    EXPECT_EQ(host.Journal("SetRowText 32766 w32767").size(), 1u);
    EXPECT_EQ(host.LogMessages(), (std::vector<std::string>{"Restarting w32767", "Restart failed w32767 : Cannot start \"\": "
                                                             "The system cannot find the file specified."}));
}

TEST(MonitorCases, AProgramThatCannotStartIsLoggedAndTheCycleGoesOn) {
    for (const std::string program : {"C:\\nowhere\\missing.exe /x", ""}) {
        Desk d;
        FakeHost& host = d.host;
        d.Load("TITLE=Broken\r\nPROGRAM=" + program + "\r\nTITLE=Fine\r\nPROGRAM=fine\r\n");
        host.unstartable.insert(program);
        host.programs["fine"] = {"Fine", 0};
        d.Tick();
        EXPECT_EQ(host.LogMessages(),
                  (std::vector<std::string>{
                      "Restarting Broken",
                      "Restart failed Broken : Cannot start \"" + program +
                          "\": The system cannot find the file specified.",
                      "Restarting Fine", "Restarted Fine"}))
            << program;
        EXPECT_EQ(host.rows, (std::vector<std::string>{"Broken", "Fine"}));
        // A failed start is reported in the log alone; a message box would hold up the entries
        // after it.
        EXPECT_TRUE(host.boxes.empty());
        const auto steps = d.Steps();
        const auto failed = std::find(steps.begin(), steps.end(),
                                      "Log Restart failed Broken : Cannot start \"" + program +
                                          "\": The system cannot find the file specified.");
        ASSERT_NE(failed, steps.end());
        // The three steps right after the failure restore the row and show it before the next
        // entry is looked up.
        EXPECT_EQ(std::vector<std::string>(failed + 1, failed + 4),
                  (std::vector<std::string>{"SetRowText 0 Broken", "Redraw", "PumpEvents"}));
    }
}

}  // namespace

// --- A program whose process ends while its window is missing ---

namespace {

const char kNeverThenNext[] =
    "TITLE=Never Shows\r\nPROGRAM=never.exe --bad\r\nTITLE=Next\r\nPROGRAM=next.exe\r\n";

// The grace is 10 s from the end of the process, or 400 waits of 25 ms. With an end 100 polls
// after the start, 2.5 s and 10 s lead from 14:03.27 to 14:03.39, as the log drops the half
// second.
TEST(MonitorEnded, NoWindowWithinTheGraceFailsTheEntryAndTheCycleGoesOn) {
    using Kind = ProcessEnd::Kind;
    struct Case {
        const char* name;
        FakeHost::Ending ending;
        std::string how;
        const char* failedAt;  // the grace counts from the end, not from the start
    } cases[] = {
        {"ends at once with an exit code", {0, Kind::Exited, 2}, "(exit code 2)", "14:03.37"},
        {"killed by a signal", {0, Kind::Signalled, 9}, "(killed by signal 9)", "14:03.37"},
        {"an exit code beyond 31 bits", {0, Kind::Exited, 3221225477u}, "(exit code 3221225477)", "14:03.37"},
        {"ends 100 polls (2.5 s) after the start", {100, Kind::Exited, 1}, "(exit code 1)", "14:03.39"},
        // A launcher that ended at once, and the program it started 20 s later.
        {"the last process of its tree ends 800 polls after the start", {800, Kind::Exited, 0}, "(exit code 0)",
         "14:03.57"},
    };
    for (const Case& c : cases) {
        Desk d;
        FakeHost& host = d.host;
        d.Load(kNeverThenNext);
        host.endings["never.exe --bad"] = c.ending;
        host.programs["next.exe"] = {"Next", 3};
        host.onPump = [&d](int pump) {
            // The longest case needs about 2400 pumps over its two ticks, so this limit is reached
            // only by a wait that does not end.
            if (pump == 5000) d.Stopping = -1;  // a wait that never gives up fails here, not hangs
        };
        d.Tick();

        const std::string failed =
            "Restart failed Never Shows : never.exe --bad ended before its window appeared " + c.how;
        EXPECT_EQ(host.LogLines(), (std::vector<std::string>{
                                       "14:03.27 -> Restarting Never Shows", std::string(c.failedAt) + " -> " + failed,
                                       std::string(c.failedAt) + " -> Restarting Next",
                                       std::string(c.failedAt) + " -> Restarted Next"}))
            << c.name;
        EXPECT_EQ(host.rows, (std::vector<std::string>{"Never Shows", "Next"})) << c.name;
        // The failure puts the bare title back, as a start that failed does.
        const auto steps = d.Steps();
        const auto at = std::find(steps.begin(), steps.end(), "Log " + failed);
        ASSERT_NE(at, steps.end()) << c.name;
        EXPECT_EQ(std::vector<std::string>(at + 1, at + 4),
                  (std::vector<std::string>{"SetRowText 0 Never Shows", "Redraw", "PumpEvents"}))
            << c.name;
        // The waits up to the end of the process, 400 for the grace, and 3 for Next, whose window
        // is found by the fourth poll.
        EXPECT_EQ(host.Journal("Wait ").size(), c.ending.afterLookups + 400u + 3u) << c.name;
        // The wait sleeps no longer than the grace has left.
        const auto lastWait = std::find_if(std::make_reverse_iterator(at), steps.rend(),
                                           [](const std::string& step) { return step.rfind("Wait ", 0) == 0; });
        ASSERT_NE(lastWait, steps.rend()) << c.name;
        // After 399 waits of the grace 9.975 s have gone, so 25 ms is all that may still be asked
        // for, not 1000.
        EXPECT_EQ(*lastWait, "Wait 25") << c.name;

        d.Tick();  // the next tick tries again
        // A failure is not remembered: the missing window is found missing again and its program
        // started again. Next has its window by now, so it is not started twice and the last
        // message is the new failure.
        EXPECT_EQ(host.started, (std::vector<std::string>{"never.exe --bad", "next.exe", "never.exe --bad"}))
            << c.name;
        EXPECT_EQ(host.LogMessages().back(), failed) << c.name;
    }
}

// At 400 the window opens exactly 10 s after the end and still counts, so the last poll has to
// come before the wait gives up.
TEST(MonitorEnded, ALauncherWhoseWindowAppearsWithinTheGraceIsRestarted) {
    // The window comes with the last poll inside the grace, or at once.
    for (int afterLookups : {0, 200, 400}) {
        Desk d;
        FakeHost& host = d.host;
        d.Load("TITLE=Launched\r\nPROGRAM=launcher.exe\r\n");
        host.endings["launcher.exe"] = {0, ProcessEnd::Kind::Exited, 0};
        host.programs["launcher.exe"] = {"Launched", afterLookups};
        d.Tick();
        EXPECT_EQ(host.LogMessages(), (std::vector<std::string>{"Restarting Launched", "Restarted Launched"}))
            << afterLookups;
        // One lookup before the start, then afterLookups + 1 polls: 402 in all for 400.
        EXPECT_EQ(host.Journal("FindWindowA Launched").size(), afterLookups + 2u) << afterLookups;
    }
}

TEST(MonitorEnded, AProgramStartedByALauncherIsWaitedForWhileItRuns) {
    // The launcher has ended, but the program it started still runs: the
    // host reports no end, and the window that comes long after the grace
    // is waited for. The next entry follows in the same cycle.
    Desk d;
    FakeHost& host = d.host;
    d.Load("TITLE=Launched\r\nPROGRAM=launcher.exe\r\nTITLE=Next\r\nPROGRAM=next.exe\r\n");
    // No ending is scripted for launcher.exe, so the host never reports one and the grace does not
    // begin.
    host.programs["launcher.exe"] = {"Launched", 1200};  // 30 s, three grace periods
    host.programs["next.exe"] = {"Next", 3};
    d.Tick();
    // The second tick finds both windows; a repeated start or message would show in the lists
    // below.
    d.Tick();
    EXPECT_EQ(host.LogMessages(), (std::vector<std::string>{"Restarting Launched", "Restarted Launched",
                                                            "Restarting Next", "Restarted Next"}));
    EXPECT_EQ(host.started, (std::vector<std::string>{"launcher.exe", "next.exe"}));
}

TEST(MonitorEnded, AWindowThatAppearsAfterTheGraceIsFoundByTheNextTick) {
    Desk d;
    FakeHost& host = d.host;
    d.Load(kNeverThenNext);
    host.endings["never.exe --bad"] = {0, ProcessEnd::Kind::Exited, 0};
    // 420 lookups: 20 after the wait gave up, while the next entry is waited for.
    host.programs["never.exe --bad"] = {"Never Shows", 420};
    // Next has to keep the cycle busy past lookup 420. The first wait makes 401 polls, the lookup
    // of Next is the 402nd, and its 31 polls reach 433, so the late window opens within this tick.
    host.programs["next.exe"] = {"Next", 30};
    d.Tick();
    EXPECT_EQ(host.LogMessages(),
              (std::vector<std::string>{"Restarting Never Shows",
                                        "Restart failed Never Shows : never.exe --bad ended before its window "
                                        "appeared (exit code 0)",
                                        "Restarting Next", "Restarted Next"}));
    host.journal.clear();
    d.Tick();
    // Once the window is there, the earlier failure has no effect: one lookup for each entry and
    // no start.
    EXPECT_EQ(d.Steps(), (std::vector<std::string>{"FindWindowA Never Shows", "FindWindowA Next"}));
    EXPECT_EQ(host.started, (std::vector<std::string>{"never.exe --bad", "next.exe"}));
}

TEST(MonitorEnded, AProgramStillRunningIsWaitedForWithoutATimeOut) {
    Desk d;
    FakeHost& host = d.host;
    d.Load(kNeverThenNext);
    host.programs["never.exe --bad"].never = true;  // runs, and never shows a window
    host.onPump = [&](int pump) {
        // Pump 4002 follows poll 4001. The 4000 waits before it, at 25 ms each, make the 100 s,
        // ten times the grace that a process which had ended would get.
        if (pump == 4002) d.Stopping = -1;  // 100 s into the wait
    };
    d.Tick();
    EXPECT_EQ(host.LogMessages(), (std::vector<std::string>{"Restarting Never Shows", "Restarted Never Shows"}));
    EXPECT_EQ(host.waits, 4000);
    // Next is missing too, but Stopping ends the cycle before its turn.
    EXPECT_EQ(host.started, std::vector<std::string>{"never.exe --bad"});
}

}  // namespace
