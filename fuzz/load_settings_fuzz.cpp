// Feeds arbitrary bytes as tolvane.ini to Load_Settings on the scripted
// desktop, and checks the entries, rows and message against a second,
// deliberately plain reading of the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_host.h"
#include "watchlist/load_settings.h"

namespace {

// Titles and programs run in parallel, one program per title. On a failure they keep what was read
// before the bad line, because the rows are compared in that case too.
struct Expected {
    std::vector<std::string> titles, programs;
    std::string box;  // empty when the load succeeds
};

std::string Upper(std::string text) {
    for (char& c : text)
        if ('a' <= c && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

Expected Read(const std::string& bytes) {
    // Lines end at CR LF or CR alone.
    std::vector<std::string> lines;
    std::string line;
    // Tells an unfinished last line from a file that ends at a line end: "a\rb" gives two lines,
    // "a\r" only one. An LF without a CR before it stays in the line as text.
    bool pending = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            lines.push_back(line);
            line.clear();
            pending = false;
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += bytes[i];
            pending = true;
        }
    }
    if (pending) lines.push_back(line);

    Expected e;
    for (const std::string& l : lines) {
        if (l.substr(0, 1) == ";") continue;
        // Empty lines pass here too, since nothing is found in them. A tab is not a space, so a
        // line of tabs ends as an unknown line.
        if (l.find_first_not_of(' ') == std::string::npos) continue;
        if (Upper(l.substr(0, 6)) == "TITLE=") {
            // Tested before the push: 32767 titles load, and the next TITLE= line is the overflow.
            if (e.titles.size() == 32767) {
                e.box = "Error_Load_Settings : Overflow";
                return e;
            }
            e.titles.push_back(l.substr(6));
            // Holds the title's place until a PROGRAM= line fills it; a second PROGRAM= line for
            // the same title replaces the first.
            e.programs.emplace_back();
        } else if (Upper(l.substr(0, 8)) == "PROGRAM=") {
            if (e.titles.empty()) {
                e.box = "Error_Load_Settings : Subscript out of range";
                return e;
            }
            e.programs.back() = l.substr(8);
        } else {
            e.box = "Unknown line in tolvane.ini : \r\n" + l;
            return e;
        }
    }
    return e;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const Expected expected = Read(bytes);

    FakeHost host;
    host.recordJournal = false;
    // Gives chunks of 1 to 7 bytes, fixed by the input's size so that a failing input repeats.
    host.readChunk = 1 + size % 7;  // line ends that straddle reads
    host.Settings() = bytes;
    WatchList entries;
    bool ended = false;
    try {
        Load_Settings(host.Program(), entries);
    } catch (const ProgramEnded&) {
        ended = true;
    }

    Check(ended == !expected.box.empty());
    Check(host.rows == expected.titles);
    if (ended) {
        Check(host.boxes.size() == 1);
        // Only the start is compared, so the prompt may go on after the expected text.
        Check(host.boxes[0].prompt.compare(0, expected.box.size(), expected.box) == 0);
        Check(host.LogMessages().empty());
        return 0;
    }
    Check(host.boxes.empty());
    Check(host.LogMessages() == std::vector<std::string>{"Loaded Settings"});
    const int32_t n = static_cast<int32_t>(expected.titles.size());
    // The bound starts at 10 and grows in steps of 5: 10 titles give 10, 11 give 10 + (1 + 4) / 5
    // * 5 = 15, and 16 give 20.
    const int32_t upper = n <= 10 ? 10 : 10 + (n - 10 + 4) / 5 * 5;
    Check(entries.UpperBound() == upper);
    // Runs past the last title to the bound, so the spare entries must be blank and not in use.
    for (int32_t i = 1; i <= upper; ++i) {
        const bool inUse = i <= n;
        Check(entries(i).InUse == (inUse ? -1 : 0));
        Check(entries(i).Title == (inUse ? expected.titles[i - 1] : ""));
        Check(entries(i).Program == (inUse ? expected.programs[i - 1] : ""));
    }
    return 0;
}
