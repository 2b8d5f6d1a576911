// Entries and Load_Settings: what the settings file turns into, and what
// each mistake in it shows.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "watchlist/load_settings.h"

namespace {

// Loads `settings`; true when the program ended.
bool Load(FakeHost& host, WatchList& entries, const std::string& settings) {
    // The settings are written before the call, and nothing can run between the two steps. A test
    // that has to disturb the host after the file exists calls Load_Settings itself.
    host.Settings() = settings;
    // Only ProgramEnded counts as an end. Any other exception, such as a HostError that
    // Load_Settings let through, leaves this helper and fails the test instead of passing as a
    // normal end.
    try {
        Load_Settings(host.Program(), entries);
        return false;
    } catch (const ProgramEnded&) {
        return true;
    }
}

// Numbering starts at 1 like the slots, so title "w7" belongs in slot 7 and a test can work out
// each slot's title from its index. A count of 0 gives an empty file.
std::string Titles(int count) {
    std::string file;
    for (int i = 1; i <= count; ++i) file += "TITLE=w" + std::to_string(i) + "\r\n";
    return file;
}

TEST(LoadSettings, TheWorkedExample) {
    FakeHost host;
    WatchList entries;
    // The keys come in three spellings of case. The second PROGRAM line replaces the first for the
    // same entry, and the repeated title opens an entry of its own, whose program stays empty
    // because no PROGRAM line follows it.
    ASSERT_FALSE(Load(host, entries,
                      "; watched programs\r\n"
                      "TITLE=Line Monitor - Station 1\r\n"
                      "PROGRAM=C:\\Plant\\linemon.exe /station=1\r\n"
                      "\r\n"
                      "title=Queue Console\r\n"
                      "Program=C:\\Tools\\queue.exe\r\n"
                      "PROGRAM=C:\\Tools\\queue.exe /restart\r\n"
                      "TITLE=Queue Console\r\n"));
    struct Slot {
        int16_t inUse;
        std::string title, program;
    } expected[] = {
        {-1, "Line Monitor - Station 1", "C:\\Plant\\linemon.exe /station=1"},
        {-1, "Queue Console", "C:\\Tools\\queue.exe /restart"},
        {-1, "Queue Console", ""},
    };
    // Three titles leave the bound at its starting value of 10, so slots 4 to 10 exist and have to
    // read as unused and empty.
    ASSERT_EQ(entries.UpperBound(), 10);
    for (int i = 1; i <= 10; ++i) {
        const Slot slot = i <= 3 ? expected[i - 1] : Slot{0, "", ""};
        EXPECT_EQ(entries(i).InUse, slot.inUse) << i;
        EXPECT_EQ(entries(i).Title, slot.title) << i;
        EXPECT_EQ(entries(i).Program, slot.program) << i;
    }
    EXPECT_EQ(host.rows,
              (std::vector<std::string>{"Line Monitor - Station 1", "Queue Console", "Queue Console"}));
    EXPECT_EQ(host.LogMessages(), std::vector<std::string>{"Loaded Settings"});
    EXPECT_TRUE(host.boxes.empty());
}

TEST(LoadSettings, StepsComeInOrder) {
    FakeHost host;
    WatchList entries;
    ASSERT_FALSE(Load(host, entries, "TITLE=a\r\n"));
    std::vector<std::string> steps;
    // Waits are left out, so the comparison below fixes the order of the other steps however often
    // the load waits.
    for (const std::string& entry : host.journal)
        if (entry.rfind("Wait", 0) != 0) steps.push_back(entry);
    // The rows are cleared before the settings file is opened, and the log is opened only after
    // the last row is added, so a load that fails part way leaves no "Loaded Settings" line.
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "ClearRows", "OpenInput C:\\Tolvane\\tolvane.ini", "AppendRow a",
                         "OpenAppend C:\\Tolvane\\Tolvane.log", "Log Loaded Settings"}));
    // FreeFile would give 2 if number 1 were still taken by the settings file.
    EXPECT_EQ(host.Program().Files().FreeFile(), 1);  // the settings file was closed
}

TEST(LoadSettings, LinesTheClassificationAccepts) {
    struct Case {
        std::string line;
        std::string title, program;  // of entry 1 after "TITLE=t" CR LF + line
    } cases[] = {
        {"; a comment", "t", ""},
        {";TITLE=not a title", "t", ""},
        {"", "t", ""},
        {"     ", "t", ""},
        {"title=x", "x", ""},                           // keys in any case
        {"TiTlE=  spaced  ", "  spaced  ", ""},         // values unchanged
        {"TITLE=", "", ""},                             // empty title
        {"TITLE=a=b;c", "a=b;c", ""},                   // split at the key's length
        {"PROGRAM=C:\\x.exe /a=1", "t", "C:\\x.exe /a=1"},
        {"program=  p  ", "t", "  p  "},
        {"PROGRAM=", "t", ""},
        {"PROGRAM=TITLE=x", "t", "TITLE=x"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        WatchList entries;
        ASSERT_FALSE(Load(host, entries, "TITLE=t\r\n" + c.line + "\r\n")) << c.line;
        // A TITLE case adds a second entry, while the other cases leave "t" as the last one. For
        // example "title=x" is looked up in slot 2 and "PROGRAM=" in slot 1. A new case must not
        // use "t" as its own title, or the wrong slot is checked.
        const int32_t last = c.title == "t" ? 1 : 2;
        EXPECT_EQ(entries(last).Title, c.title) << c.line;
        EXPECT_EQ(entries(last).Program, c.program) << c.line;
        EXPECT_EQ(host.rows.back(), c.title) << c.line;
    }
}

TEST(LoadSettings, LinesTheClassificationRejects) {
    const std::string cases[] = {
        "  TITLE=x",     // leading spaces
        "\tTITLE=x",     // leading tab
        "TITLE =x",      // space before "="
        "TITEL=x",       // misspelt
        "\t",            // a tab is not blank
        " ;comment",     // ";" after a space
        "PROGRAMM=x",    //
        "TITLE",         // no "="
        "\xEF\xBB\xBFTITLE=x",  // a byte-order mark is part of the line
        "[section]",
    };
    for (const std::string& line : cases) {
        FakeHost host;
        WatchList entries;
        // The good title after the bad line is a probe: if reading went on, "b" would turn up in
        // the rows checked below.
        EXPECT_TRUE(Load(host, entries, "TITLE=a\r\n" + line + "\r\nTITLE=b\r\n")) << line;
        ASSERT_EQ(host.boxes.size(), 1u) << line;
        EXPECT_EQ(host.boxes[0].prompt, "Unknown line in tolvane.ini : \r\n" + line);
        EXPECT_EQ(host.boxes[0].style, 16);
        EXPECT_EQ(host.boxes[0].title, "ERROR!");
        EXPECT_TRUE(host.LogMessages().empty()) << line;  // no "Loaded Settings"
        EXPECT_EQ(host.rows, std::vector<std::string>{"a"}) << line;  // nothing read after it
    }
}

TEST(LoadSettings, BoundsGrowByFive) {
    // The bound starts at 10 and rises by 5 when a title finds no slot: 11 titles give 15, and 16
    // give 20. Title 32766 takes it from 32765 to 32770, past the range of a 16-bit integer, so
    // the bound has to be held in a wider type.
    const struct {
        int titles;
        int32_t upper;
    } cases[] = {{0, 10}, {10, 10}, {11, 15}, {15, 15}, {16, 20}, {21, 25}, {26, 30},
                 {32765, 32765}, {32766, 32770}, {32767, 32770}};
    for (const auto& c : cases) {
        FakeHost host;
        WatchList entries;
        ASSERT_FALSE(Load(host, entries, Titles(c.titles))) << c.titles;
        ASSERT_EQ(entries.UpperBound(), c.upper) << c.titles;
        ASSERT_EQ(host.rows.size(), static_cast<size_t>(c.titles));
        // ASSERT stops at the first wrong slot; EXPECT could report tens of thousands of failures
        // for one mistake.
        for (int32_t i = 1; i <= c.upper; ++i) {
            ASSERT_EQ(entries(i).InUse, i <= c.titles ? -1 : 0) << c.titles << " slot " << i;
            ASSERT_EQ(entries(i).Title, i <= c.titles ? "w" + std::to_string(i) : "");
        }
        // Valid indexes run from 1 to the upper bound, both included, so the neighbours on either
        // side must throw.
        EXPECT_THROW(entries(c.upper + 1), HostError);
        EXPECT_THROW(entries(0), HostError);
    }
}

TEST(LoadSettings, HostErrorsShowErrorLoadSettings) {
    struct Case {
        const char* name;
        std::string settings;
        std::function<void(FakeHost&)> setUp;
        std::string description;
    } cases[] = {
        {"missing file", "", [](FakeHost& h) { h.files.erase(h.Path("tolvane.ini")); },
         "File not found: C:\\Tolvane\\tolvane.ini"},
        {"unreadable file", "", [](FakeHost& h) { h.failing.insert("OpenFile C:\\Tolvane\\tolvane.ini"); },
         "Path/File access error: C:\\Tolvane\\tolvane.ini"},
        {"program before the first title", "; c\r\nPROGRAM=x\r\nTITLE=a\r\n", nullptr,
         "Subscript out of range: a PROGRAM= line comes before the first TITLE= line in "
         "C:\\Tolvane\\tolvane.ini"},
        {"32768th title line", Titles(32768), nullptr,
         "Overflow: more than 32767 TITLE= lines in C:\\Tolvane\\tolvane.ini"},
        {"failing ClearRows", "TITLE=a\r\n", [](FakeHost& h) { h.failing.insert("ClearRows"); },
         "List1: the rows cannot be cleared"},
        {"failing AppendRow", "TITLE=a\r\n", [](FakeHost& h) { h.failing.insert("AppendRow"); },
         "List1: out of memory adding a row"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        WatchList entries;
        host.Settings() = c.settings;
        // This runs after the settings are stored, since the "missing file" case erases what was
        // just written. A case with nullptr holds an empty function, which tests false and is
        // skipped.
        if (c.setUp) c.setUp(host);
        bool ended = false;
        try {
            Load_Settings(host.Program(), entries);
        } catch (const ProgramEnded&) {
            ended = true;
        }
        EXPECT_TRUE(ended) << c.name;
        // One box only: the error is reported once and not shown again on the way to the end of
        // the program.
        ASSERT_EQ(host.boxes.size(), 1u) << c.name;
        EXPECT_EQ(host.boxes[0].prompt, "Error_Load_Settings : " + c.description) << c.name;
        EXPECT_EQ(host.boxes[0].style, 0) << c.name;
        EXPECT_EQ(host.boxes[0].title, "Tolvane") << c.name;
        EXPECT_TRUE(host.LogMessages().empty()) << c.name;
    }
}

// These cases expect a lone LF to stay inside its line. "TITLE=a\nTITLE=b\n" is therefore a single
// title that keeps both LFs, and a leading comment swallows the title after it.
TEST(LoadSettings, LineEnds) {
    struct Case {
        const char* name;
        std::string settings;
        std::vector<std::string> rows;
    } cases[] = {
        {"CR alone", "TITLE=a\rTITLE=b\r", {"a", "b"}},
        {"mixed, last line without an end", "TITLE=a\r\nTITLE=b\rTITLE=c", {"a", "b", "c"}},
        {"LF only after a title: one line", "TITLE=a\nTITLE=b\n", {"a\nTITLE=b\n"}},
        {"LF only after a comment: all comment", ";x\nTITLE=b\n", {}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        FakeHost host;
        WatchList entries;
        ASSERT_FALSE(Load(host, entries, c.settings)) << c.name;
        EXPECT_EQ(host.rows, c.rows) << c.name;
    }
}

TEST(WatchList, HasNoBoundsBeforeTheFirstReset) {
    WatchList entries;
    EXPECT_FALSE(entries.HasBounds());
    EXPECT_THROW(entries.UpperBound(), HostError);
    EXPECT_THROW(entries(1), HostError);
    // Reset gives the list its first bounds; until then even asking for the upper bound throws.
    entries.Reset();
    entries(3).Title = "x";
    // Growing goes from 10 to 15 and must keep what the slots already hold, here the title in slot
    // 3.
    entries.Grow();
    EXPECT_EQ(entries.UpperBound(), 15);
    EXPECT_EQ(entries(3).Title, "x");
    // A second Reset drops the contents and also takes the bound back from 15 to 10.
    entries.Reset();
    EXPECT_EQ(entries(3).Title, "");
    EXPECT_EQ(entries.UpperBound(), 10);
}

}  // namespace
