// The host-side pieces that every host shares: text files and the delivery
// of Form1's events.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "runtime/event_delivery.h"
#include "runtime/text_files.h"

namespace {

// Checks line splitting, file numbers and appending through a fake host's TextFiles, then how the
// host delivers load and tick events to a form. ReadLines stores the bytes as a file, opens it for
// Input and calls LineInput until Eof, so one table of cases can run with several read sizes. The
// event tests script a form's handlers, drive it through Start, RunIdle and ShowMessage, and read
// back its tick count and the boxes the host recorded.
std::vector<std::string> ReadLines(FakeHost& host, const std::string& bytes, size_t chunk) {
    host.files["f"] = bytes;
    host.readChunk = chunk;
    TextFiles& files = host.Files();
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
    std::vector<std::string> lines;
};

TEST(TextFiles, SplitsLinesAtCrLfAndCrAloneButNotAtLf) {
    // A CR ends a line and takes a directly following LF with it. So "\r\n\r\r\n" splits as CR LF,
    // CR, CR LF and gives three empty lines, while an LF without a CR before it is ordinary text.
    const LineCase cases[] = {
        {"empty file", "", {}},
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"cr alone", "a\rb\r", {"a", "b"}},
        {"lf stays in the line", "a\nb\n", {"a\nb\n"}},
        {"mixed", "a\r\nb\rc\nd\r\n", {"a", "b", "c\nd"}},
        {"last line without end", "a\r\nb", {"a", "b"}},
        {"empty lines", "\r\n\r\r\n", {"", "", ""}},
        {"cr then crlf", "a\r\r\nb", {"a", "", "b"}},
        {"lf after an ended line starts the next", "a\r\n\nb", {"a", "\nb"}},
        {"nul bytes kept", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
    };
    for (const LineCase& c : cases) {
        // With a chunk of 1 the CR and LF of a pair arrive in different reads, and 1 MiB takes
        // each case in one read. The lines must be the same either way.
        for (size_t chunk : {size_t(1), size_t(2), size_t(1) << 20}) {
            FakeHost host;
            EXPECT_EQ(ReadLines(host, c.bytes, chunk), c.lines) << c.name << ", chunk " << chunk;
        }
    }
}

TEST(TextFiles, FileNumbersAreFreshAndReadingPastTheEndFails) {
    FakeHost host;
    host.files["f"] = "x";
    TextFiles& files = host.Files();
    EXPECT_EQ(files.FreeFile(), 1);
    files.Open(1, "f", OpenMode::Input);
    // FreeFile does not reserve what it returns. The number counts as taken once Open has used it,
    // and Close frees it again.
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
    TextFiles& files = host.Files();
    files.Open(1, "f", OpenMode::Append);
    files.PrintLine(1, "new");
    files.Close(1);
    EXPECT_EQ(host.files["f"], "old\r\nnew\r\n");
}

// A form whose handlers the tests script.
struct ScriptedForm : FormEvents {
    // Either handler may be left empty, so both are tested before the call; calling an empty
    // std::function would throw bad_function_call.
    std::function<void()> load, tick;
    int ticks = 0;
    void OnLoad() override {
        if (load) load();
    }
    void OnUnload(int16_t&) override {}
    void OnTerminate() override {}
    void OnTick() override {
        // Counted before the handler runs, so a handler sees 1 during the first tick.
        ++ticks;
        if (tick) tick();
    }
};

TEST(EventDelivery, AnUncaughtHostErrorIsShownUnderTolvaneAndEndsTheProgram) {
    FakeHost host;
    ScriptedForm form;
    form.load = [] { throw HostError(6, "Overflow: too many"); };
    EXPECT_THROW(host.Start(form), ProgramEnded);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Tolvane");
    EXPECT_EQ(host.boxes[0].prompt, "Error 6 : Overflow: too many");
    EXPECT_EQ(host.boxes[0].style, 16);
    EXPECT_FALSE(host.shown);
}

TEST(EventDelivery, ATickDuringACycleIsHeldAndDeliveredOnceAfterIt) {
    FakeHost host;
    ScriptedForm form;
    host.Start(form);
    int depth = 0, deepest = 0;
    form.tick = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        // Pumping in the first cycle alone lets the held tick run and return without raising
        // further ones.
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

TEST(EventDelivery, NoTickIsDeliveredWhileAMessageBoxIsOpen) {
    FakeHost host;
    ScriptedForm form;
    host.Start(form);
    // Thirty seconds is three timer periods, so ticks do fall due while the box is open.
    host.whileBoxOpen = [&] { host.RunIdle(30000); };
    host.ShowMessage("Unknown line", 16, "ERROR!");
    EXPECT_EQ(form.ticks, 0);
    EXPECT_FALSE(host.MessageBoxOpen());
}

}  // namespace
