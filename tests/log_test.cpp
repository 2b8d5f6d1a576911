// Log: one line "hh:mm.ss -> message" CR LF per call, appended to
// Tolvane.log beside the executable; a failure shows "Error_Log : " and
// ends the program.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "log/log.h"

namespace {

// Runs Log against a fake host and compares the bytes left in the log file, which the fake keeps
// under this path. The tests set or advance the host's clock to choose the stamp and put earlier
// text in the file to see that it survives. The failure cases break the path, the disk or the
// clock, and expect one message box before ProgramEnded is thrown.
const char kLog[] = "C:\\Tolvane\\Tolvane.log";

TEST(Log, LineLayout) {
    // Each part of the time is padded to two digits, so 19, 5, 9 becomes 19:05.09. An empty
    // message keeps the arrow and the space after it, and the byte E9 goes through unchanged.
    struct Case {
        int hour, minute, second;
        std::string message, line;
    } cases[] = {
        {19, 5, 9, "Started", "19:05.09 -> Started\r\n"},
        {0, 0, 0, "Stopped", "00:00.00 -> Stopped\r\n"},
        {23, 59, 59, "Restarting Report Viewer", "23:59.59 -> Restarting Report Viewer\r\n"},
        {7, 0, 0, "", "07:00.00 -> \r\n"},
        {12, 30, 1, "Caf\xe9 ; = \t", "12:30.01 -> Caf\xe9 ; = \t\r\n"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.SetClock(c.hour, c.minute, c.second);
        Log(host.Program(), c.message);
        EXPECT_EQ(host.files[kLog], c.line);
    }
}

TEST(Log, AppendsBelowEarlierLinesAndClosesTheFileEveryTime) {
    FakeHost host;
    host.files[kLog] = "09:00.00 -> Stopped\r\n";
    host.SetClock(23, 59, 59);
    Log(host.Program(), "a");
    // One second after 23:59:59 the stamp wraps to 00:00.00. It carries no date, so the order of
    // the lines is what tells the days apart.
    host.AdvanceClock(1000);
    Log(host.Program(), "b");
    Log(host.Program(), "c");
    EXPECT_EQ(host.files[kLog],
              "09:00.00 -> Stopped\r\n23:59.59 -> a\r\n00:00.00 -> b\r\n00:00.00 -> c\r\n");
    EXPECT_EQ(host.Program().Files().FreeFile(), 1);  // nothing left open
    EXPECT_EQ(host.Journal("OpenAppend").size(), 3u);
}

TEST(Log, TheStampIsTakenWhenLogIsEntered) {
    FakeHost host;
    host.SetClock(10, 0, 59);
    // The clock moves on while the file is being opened. A stamp taken after the open would read
    // 10:01.04 instead of 10:00.59.
    host.onOpenFile = [&](const std::string&) { host.AdvanceClock(5000); };  // a slow open
    Log(host.Program(), "Started");
    EXPECT_EQ(host.files[kLog], "10:00.59 -> Started\r\n");
}

TEST(Log, AFailureShowsErrorLogAndEndsTheProgram) {
    struct Case {
        const char* name;
        std::function<void(FakeHost&)> breakIt;
        std::string description;
    } cases[] = {
        {"log is a directory", [](FakeHost& h) { h.directories.insert(kLog); },
         "Cannot open C:\\Tolvane\\Tolvane.log: it is a directory"},
        {"disk full", [](FakeHost& h) { h.diskFull = true; },
         "Disk full writing C:\\Tolvane\\Tolvane.log"},
        {"clock", [](FakeHost& h) { h.failing.insert("CurrentTime"); },
         "The clock cannot be read"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.files[kLog] = "08:00.00 -> Started\r\n";
        c.breakIt(host);
        EXPECT_THROW(Log(host.Program(), "Stopped"), ProgramEnded) << c.name;
        // An assertion that stops the test, because the next checks index boxes[0].
        ASSERT_EQ(host.boxes.size(), 1u) << c.name;
        EXPECT_EQ(host.boxes[0].prompt, "Error_Log : " + c.description) << c.name;
        EXPECT_EQ(host.boxes[0].style, 0) << c.name;
        EXPECT_EQ(host.boxes[0].title, "Tolvane") << c.name;
        EXPECT_EQ(host.files[kLog], "08:00.00 -> Started\r\n") << c.name;  // earlier lines intact
    }
}

}  // namespace
