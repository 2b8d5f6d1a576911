// What every host runs alike: the text files, the start and the close of
// Form1, the delivery of its events, and the end after an error that no
// handler caught.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "fake_host.h"
#include "runtime/runtime.h"
#include "runtime/text_files.h"

namespace {

std::vector<std::string> ReadLines(const std::string& bytes, size_t chunk, LoneLineFeed loneLineFeed) {
    FakeHost host;
    host.files["f"] = bytes;
    host.readChunk = chunk;
    TextFiles files(host, loneLineFeed);
    const int n = files.FreeFile();
    files.Open(n, "f", OpenMode::Input);
    std::vector<std::string> lines;
    while (!files.Eof(n)) lines.push_back(files.LineInput(n));
    files.Close(n);
    return lines;
}

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> windowsLines;  // a LF alone stays in the line
    std::vector<std::string> linuxLines;    // a LF alone ends it too
};

TEST(TextFiles, SplitLinesAtCrLfAndCrAloneAndAtLfAloneWhereThePlatformSays) {
    const LineCase cases[] = {
        {"empty file", "", {}, {}},
        {"crlf", "a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
        {"cr alone", "a\rb\r", {"a", "b"}, {"a", "b"}},
        {"lf alone", "a\nb\n", {"a\nb\n"}, {"a", "b"}},
        {"mixed", "a\r\nb\rc\nd\r\n", {"a", "b", "c\nd"}, {"a", "b", "c", "d"}},
        {"last line without end", "a\r\nb", {"a", "b"}, {"a", "b"}},
        {"empty lines", "\r\n\r\r\n", {"", "", ""}, {"", "", ""}},
        {"empty lf lines", "\n\n", {"\n\n"}, {"", ""}},
        {"cr then crlf", "a\r\r\nb", {"a", "", "b"}, {"a", "", "b"}},
        {"lf after an ended line", "a\r\n\nb", {"a", "\nb"}, {"a", "", "b"}},
        {"lf then cr is two ends", "a\n\rb", {"a\n", "b"}, {"a", "", "b"}},
        {"nul bytes kept", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}, {std::string("a\0b", 3)}},
    };
    for (const LineCase& c : cases) {
        for (size_t chunk : {size_t(1), size_t(2), size_t(1) << 20}) {
            EXPECT_EQ(ReadLines(c.bytes, chunk, LoneLineFeed::StaysInLine), c.windowsLines)
                << c.name << ", LF stays, chunk " << chunk;
            EXPECT_EQ(ReadLines(c.bytes, chunk, LoneLineFeed::EndsLine), c.linuxLines)
                << c.name << ", LF ends, chunk " << chunk;
        }
    }
}

TEST(TextFiles, FileNumbersAreFreshAndReadingPastTheEndFails) {
    FakeHost host;
    host.files["f"] = "x";
    TextFiles& files = host.Program().Files();
    EXPECT_EQ(files.FreeFile(), 1);
    files.Open(1, "f", OpenMode::Input);
    EXPECT_EQ(files.FreeFile(), 2);
    EXPECT_THROW(files.Open(1, "f", OpenMode::Input), HostError);
    EXPECT_EQ(files.LineInput(1), "x");
    EXPECT_THROW(files.LineInput(1), HostError);
    files.Close(1);
    EXPECT_EQ(files.FreeFile(), 1);
    EXPECT_THROW(files.LineInput(1), HostError);
}

TEST(TextFiles, PrintLineWritesTextAndCrLfInOneWrite) {
    FakeHost host;
    host.files["f"] = "old\r\n";
    TextFiles& files = host.Program().Files();
    files.Open(1, "f", OpenMode::Append);
    files.PrintLine(1, "new");
    files.Close(1);
    EXPECT_EQ(host.files["f"], "old\r\nnew\r\n");
}

// A form whose handlers the tests script, and that journals them on the host.
struct ScriptedForm : FormEvents {
    explicit ScriptedForm(FakeHost& host) : host(host) {}
    FakeHost& host;
    std::function<void()> load, tick, unload;
    int16_t cancelWith = 0;
    int ticks = 0;
    void OnLoad() override {
        host.Record("OnLoad");
        if (load) load();
    }
    void OnUnload(int16_t& cancel) override {
        host.Record("OnUnload");
        if (unload) unload();
        cancel = cancelWith;
    }
    void OnTerminate() override { host.Record("OnTerminate"); }
    void OnTick() override {
        ++ticks;
        if (tick) tick();
    }
};

struct RuntimeTest : ::testing::Test {
    FakeHost host;
    ScriptedForm form{host};
    Runtime& program = host.Program();

    // The journal without the file and log entries.
    std::vector<std::string> Steps() const {
        std::vector<std::string> steps;
        for (const std::string& entry : host.journal)
            if (entry.rfind("Open", 0) != 0 && entry.rfind("Log ", 0) != 0) steps.push_back(entry);
        return steps;
    }
};

TEST_F(RuntimeTest, RunCreatesHiddenLoadsShowsThenRunsTheLoopUntilTheClose) {
    form.load = [&] { EXPECT_FALSE(host.shown); };
    host.whileLoopRuns = [&] { host.Close(); };
    EXPECT_EQ(program.Run(form), 0);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"CreateForm", "SetTimerInterval 10000", "OnLoad", "ShowForm",
                                                 "RunEventLoop", "Close", "OnUnload", "HideForm", "OnTerminate",
                                                 "StopEventLoop"}));
    EXPECT_FALSE(host.shown);
}

TEST_F(RuntimeTest, ACancelledCloseLeavesTheWindowAndTheLoopAlone) {
    form.cancelWith = -1;
    ASSERT_TRUE(program.Start(form));
    host.Close();
    EXPECT_EQ(Steps().back(), "OnUnload");
    EXPECT_TRUE(host.shown);
}

TEST_F(RuntimeTest, AFormThatCannotBeCreatedShowsItsBoxAndRunEndsWithOne) {
    host.failing.insert("CreateForm");
    EXPECT_EQ(program.Run(form), 1);
    EXPECT_EQ(Steps(), (std::vector<std::string>{
                           "CreateForm", "ShowMessage Tolvane | Error 480 : Cannot create Form1: no desktop"}));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].style, 16);
}

// Every kind of exception, from every place the runtime delivers to, gives
// the same box and then the end.
TEST_F(RuntimeTest, AnyUncaughtExceptionIsShownUnderTolvaneAndEndsTheProgram) {
    const struct {
        const char* name;
        std::function<void()> raise;
        std::string prompt;
    } errors[] = {
        {"host error", [] { throw HostError(6, "Overflow: too many"); }, "Error 6 : Overflow: too many"},
        {"out of memory", [] { throw std::bad_alloc(); }, "Error 7 : Out of memory"},
        {"other exception", [] { throw std::length_error("vector too long"); },
         "Error 51 : Unexpected failure: vector too long"},
        {"not an exception", [] { throw 42; }, "Error 51 : Unexpected failure: unknown error"},
    };
    const char* places[] = {"load", "tick", "unload", "event loop"};
    for (const auto& error : errors) {
        for (const std::string place : places) {
            FakeHost host;
            ScriptedForm form(host);
            if (place == "load") form.load = error.raise;
            if (place == "tick") form.tick = error.raise;
            if (place == "unload") form.unload = error.raise;
            host.whileLoopRuns = [&] {
                if (place == "event loop") error.raise();
                host.RunIdle(10000);
                host.Close();
            };
            EXPECT_THROW(host.Program().Run(form), ProgramEnded) << error.name << " in " << place;
            ASSERT_EQ(host.boxes.size(), 1u) << error.name << " in " << place;
            EXPECT_EQ(host.boxes[0].prompt, error.prompt) << error.name << " in " << place;
            EXPECT_EQ(host.boxes[0].title, "Tolvane");
            EXPECT_EQ(host.boxes[0].style, 16);
            EXPECT_EQ(host.journal.back(), "EndProgram") << error.name << " in " << place;
            EXPECT_EQ(host.Journal("ShowForm").size(), place == "load" ? 0u : 1u) << error.name << " in " << place;
        }
    }
}

TEST_F(RuntimeTest, ATickDuringACycleIsHeldAndDeliveredOnceAfterIt) {
    ASSERT_TRUE(program.Start(form));
    int depth = 0, deepest = 0;
    form.tick = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        if (form.ticks == 1) {
            // The first cycle pumps for 35 s: three periods fall due.
            for (int i = 0; i < 35; ++i) {
                host.AdvanceClock(1000);
                host.PumpEvents();
            }
        }
        --depth;
    };
    host.RunIdle(10000);
    EXPECT_EQ(form.ticks, 2);  // the held ticks come once, after the first cycle
    EXPECT_EQ(deepest, 1);     // and never inside it
}

// The box is open for the whole of the host's box, and only then; the ticks
// that fall due under it are dropped, not held, wherever the box comes from.
TEST_F(RuntimeTest, NoTickIsDeliveredWhileAMessageBoxIsOpen) {
    ASSERT_TRUE(program.Start(form));
    std::vector<bool> openDuringBox;
    host.whileBoxOpen = [&] {
        openDuringBox.push_back(program.MessageBoxOpen());
        host.RunIdle(30000);
    };
    EXPECT_FALSE(program.MessageBoxOpen());
    program.ShowMessage("Unknown line", 16, "ERROR!");
    EXPECT_EQ(form.ticks, 0);
    EXPECT_FALSE(program.MessageBoxOpen());

    // A box inside a cycle: its ticks are not delivered after it either.
    bool boxShown = false;
    form.tick = [&] {
        if (boxShown) return;
        boxShown = true;
        program.ShowMessage("Error_Log : disk full", 0);
    };
    const int ticksBefore = form.ticks;
    host.RunIdle(10000);
    EXPECT_EQ(form.ticks, ticksBefore + 1);
    EXPECT_EQ(openDuringBox, (std::vector<bool>{true, true}));
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[1].title, "Tolvane");  // an empty title is the program's

    host.RunIdle(10000);  // the timer goes on once the box is gone
    EXPECT_EQ(form.ticks, ticksBefore + 2);
}

}  // namespace
