// Form1's lifecycle as the host drives it: start, ticks, close, and the
// failures that end the program, on the scripted desktop.
#include <gtest/gtest.h>

#include "app/form1.h"
#include "fake_host.h"

namespace {

struct Program : ::testing::Test {
    FakeHost host;
    Form1 form{host.Program()};

    // Runs `step`; true when the program ended inside it.
    template <typename Step>
    bool Ends(Step step) {
        try {
            step();
            return false;
        } catch (const ProgramEnded&) {
            return true;
        }
    }
    bool Start() { return Ends([this] { host.Start(form); }); }
    bool Close() { return Ends([this] { host.Close(); }); }
    bool Idle(long long ms) { return Ends([this, ms] { host.RunIdle(ms); }); }
};

TEST_F(Program, StartsInOrderAndShowsTheWindowOnlyAfterLoad) {
    host.Settings() = "TITLE=a\r\n";
    ASSERT_FALSE(Start());
    std::vector<std::string> steps;
    for (const std::string& entry : host.journal)
        if (entry.rfind("Open", 0) != 0) steps.push_back(entry);
    EXPECT_EQ(steps, (std::vector<std::string>{"CreateForm", "SetTimerInterval 10000", "Log Started",
                                               "ClearRows", "AppendRow a", "Log Loaded Settings",
                                               "ShowForm"}));
    EXPECT_EQ(form.Stopping, 0);
}

TEST_F(Program, ACloseBeforeTheFirstTickLogsStartedLoadedStopped) {
    host.Settings() = "TITLE=Missing\r\nPROGRAM=p\r\n";
    ASSERT_FALSE(Start());
    ASSERT_FALSE(Idle(9000));
    EXPECT_TRUE(Close());
    EXPECT_EQ(host.LogMessages(),
              (std::vector<std::string>{"Started", "Loaded Settings", "Stopped"}));
    EXPECT_EQ(host.lookups, 0);
    EXPECT_EQ(form.Stopping, -1);
    // The timer is stopped before "Stopped" is logged, and nothing follows the end.
    const auto& j = host.journal;
    EXPECT_LT(std::find(j.begin(), j.end(), "SetTimerInterval 0"),
              std::find(j.begin(), j.end(), "Log Stopped"));
    EXPECT_EQ(j.back(), "EndProgram");
}

TEST_F(Program, TheFirstCycleComesTenSecondsAfterCreationNotAfterShowing) {
    host.Settings() = "TITLE=Here\r\n";
    host.windows = {"Here"};
    host.onOpenFile = [&](const std::string& path) {
        if (path == host.Path("tolvane.ini")) host.AdvanceClock(3000);  // a slow load
    };
    ASSERT_FALSE(Start());
    ASSERT_FALSE(Idle(6999));
    EXPECT_EQ(host.lookups, 0);
    ASSERT_FALSE(Idle(1));
    EXPECT_EQ(host.lookups, 1);
    ASSERT_FALSE(Idle(10000));
    EXPECT_EQ(host.lookups, 2);
}

TEST_F(Program, ACloseDuringTheWaitEndsAtOnceAndLeavesTheProgramRunning) {
    host.Settings() = "TITLE=Never\r\nPROGRAM=never.exe\r\nTITLE=Next\r\nPROGRAM=next.exe\r\n";
    host.programs["never.exe"].never = true;
    ASSERT_FALSE(Start());
    host.onPump = [&](int pump) {
        if (pump == 40) host.Close();
    };
    EXPECT_TRUE(Idle(10000));
    EXPECT_EQ(host.LogMessages(),
              (std::vector<std::string>{"Started", "Loaded Settings", "Restarting Never", "Stopped"}));
    EXPECT_EQ(host.started, std::vector<std::string>{"never.exe"});
    EXPECT_EQ(host.Journal("Log Stopped").size(), 1u);
}

TEST_F(Program, ACloseDuringTheGraceForAnEndedProgramEndsAtOnce) {
    host.Settings() = "TITLE=Never Shows\r\nPROGRAM=never.exe\r\nTITLE=Next\r\nPROGRAM=next.exe\r\n";
    host.endings["never.exe"] = {0, ProcessEnd::Kind::Exited, 2};
    ASSERT_FALSE(Start());
    host.onPump = [&](int pump) {
        if (pump == 200) host.Close();  // 5 s after the end
    };
    EXPECT_TRUE(Idle(10000));
    EXPECT_EQ(host.LogMessages(),
              (std::vector<std::string>{"Started", "Loaded Settings", "Restarting Never Shows", "Stopped"}));
    EXPECT_EQ(host.started, std::vector<std::string>{"never.exe"});
    EXPECT_EQ(host.journal.back(), "EndProgram");
}

TEST_F(Program, ACloseInThePumpAfterRestartingStartsNothing) {
    host.Settings() = "TITLE=Gone\r\nPROGRAM=gone.exe\r\n";
    ASSERT_FALSE(Start());
    host.onPump = [&](int pump) {
        if (pump == 1) host.Close();
    };
    EXPECT_TRUE(Idle(10000));
    EXPECT_TRUE(host.started.empty());
    EXPECT_EQ(host.LogMessages().back(), "Stopped");
}

TEST_F(Program, ATickDuringAWaitRunsNoSecondCycle) {
    host.Settings() = "TITLE=Slow\r\nPROGRAM=slow.exe\r\n";
    // The window comes 30 s after the start: three periods fall due meanwhile.
    host.programs["slow.exe"] = {"Slow", 1200};
    ASSERT_FALSE(Start());
    ASSERT_FALSE(Idle(10000));
    EXPECT_EQ(host.started, std::vector<std::string>{"slow.exe"});
    EXPECT_EQ(host.LogMessages(), (std::vector<std::string>{"Started", "Loaded Settings",
                                                            "Restarting Slow", "Restarted Slow"}));
    // The held tick ran one more cycle after the wait: it found the window.
    EXPECT_EQ(host.lookups, 1 + 1201 + 1);
}

TEST_F(Program, FailuresAtStartShowOnlyTheirBox) {
    struct Case {
        const char* name;
        std::function<void(FakeHost&)> setUp;
        std::string prompt;
        std::vector<std::string> log;
    } cases[] = {
        {"log cannot be opened",
         [](FakeHost& h) { h.directories.insert(h.Path("Tolvane.log")); },
         "Error_Log : Cannot open C:\\Tolvane\\Tolvane.log: it is a directory", {}},
        {"no settings file", [](FakeHost& h) { h.files.erase(h.Path("tolvane.ini")); },
         "Error_Load_Settings : File not found: C:\\Tolvane\\tolvane.ini", {"Started"}},
        {"unknown line", [](FakeHost& h) { h.Settings() = "TITLE=a\r\n  TITLE=b\r\n"; },
         "Unknown line in tolvane.ini : \r\n  TITLE=b", {"Started"}},
    };
    for (const Case& c : cases) {
        FakeHost host;
        Form1 form(host.Program());
        host.Settings() = "";
        c.setUp(host);
        EXPECT_THROW(host.Start(form), ProgramEnded) << c.name;
        EXPECT_FALSE(host.shown) << c.name;
        ASSERT_EQ(host.boxes.size(), 1u) << c.name;
        EXPECT_EQ(host.boxes[0].prompt, c.prompt) << c.name;
        EXPECT_EQ(host.LogMessages(), c.log) << c.name;
    }
}

TEST_F(Program, NoCycleRunsWhileAFailureBoxIsOpen) {
    // The loader's box, with a missing program listed before the bad line.
    host.Settings() = "TITLE=Missing\r\nPROGRAM=missing.exe\r\nbad line\r\n";
    host.whileBoxOpen = [&] { host.RunIdle(30000); };
    EXPECT_TRUE(Start());
    EXPECT_EQ(host.lookups, 0);
    EXPECT_TRUE(host.started.empty());
    EXPECT_EQ(host.LogMessages(), std::vector<std::string>{"Started"});
}

TEST_F(Program, NoCycleRunsWhileLogsBoxIsOpenInsideACycle) {
    host.Settings() = "TITLE=Missing\r\nPROGRAM=missing.exe\r\n";
    ASSERT_FALSE(Start());
    host.directories.insert(host.Path("Tolvane.log"));  // the log breaks while running
    host.whileBoxOpen = [&] { host.RunIdle(30000); };
    EXPECT_TRUE(Idle(10000));
    EXPECT_EQ(host.lookups, 1);  // the one lookup before "Restarting "
    EXPECT_TRUE(host.started.empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].prompt.rfind("Error_Log : ", 0), 0u);
}

TEST_F(Program, AnUncaughtErrorInACycleIsShownUnderTolvane) {
    host.Settings() = "TITLE=Missing\r\nPROGRAM=m\r\n";
    ASSERT_FALSE(Start());
    host.rows.clear();  // the row of the entry is gone: SetRowText fails
    host.whileBoxOpen = [&] { host.RunIdle(30000); };
    EXPECT_TRUE(Idle(10000));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Tolvane");
    EXPECT_EQ(host.boxes[0].prompt, "Error 9 : List1 has no row 0");
    EXPECT_EQ(host.lookups, 1);
}

}  // namespace
