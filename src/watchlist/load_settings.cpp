#include "watchlist/load_settings.h"

#include <cstdint>

#include "log/log.h"
#include "runtime/runtime.h"
#include "text/caption_key.h"

namespace {

const char kTitleKey[] = "TITLE=";
const char kProgramKey[] = "PROGRAM=";

// The line starts with the key, case ignored (by the caption rule, so no
// letter beyond ASCII stands in for one of the key's).
bool StartsWithKey(const std::string& line, const std::string& key) {
    return CaptionKey(line.substr(0, key.size())) == key;
}

bool IsBlank(const std::string& line) {
    return line.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

LineKind ClassifyLine(const std::string& line) {
    const bool comment = !line.empty() && line[0] == ';';
    const bool blank = IsBlank(line);
    if (comment) return LineKind::Comment;
    if (blank) return LineKind::Blank;
    if (StartsWithKey(line, kTitleKey)) return LineKind::Title;
    if (StartsWithKey(line, kProgramKey)) return LineKind::Program;
    return LineKind::Unknown;
}

void Load_Settings(Runtime& program, WatchList& Entries) {
    Host& host = program.Platform();
    int16_t EntryCount = 0;
    try {
        Entries.Reset();
        host.rows.ClearRows();

        TextFiles& files = program.Files();
        const int file = files.FreeFile();
        const std::string path = host.files.AppDirectory() + host.files.PathSeparator() + "tolvane.ini";
        files.Open(file, path, OpenMode::Input);

        while (!files.Eof(file)) {
            const std::string line = files.LineInput(file);
            switch (ClassifyLine(line)) {
            case LineKind::Comment:
            case LineKind::Blank:
                break;
            case LineKind::Title: {
                if (EntryCount == INT16_MAX)
                    throw OverflowError("more than 32767 TITLE= lines in " + path);
                ++EntryCount;
                if (EntryCount > Entries.UpperBound()) Entries.Grow();
                WatchEntry& entry = Entries(EntryCount);
                entry.InUse = -1;
                entry.Title = line.substr(sizeof kTitleKey - 1);
                host.rows.AppendRow(entry.Title);
                break;
            }
            case LineKind::Program:
                if (EntryCount < 1)
                    throw HostError(kErrorSubscriptOutOfRange,
                                    "Subscript out of range: a PROGRAM= line comes before the "
                                    "first TITLE= line in " + path);
                Entries(EntryCount).Program = line.substr(sizeof kProgramKey - 1);
                break;
            case LineKind::Unknown:
                program.ShowMessage("Unknown line in tolvane.ini : \r\n" + line, FormWindow::kStyleError,
                                 "ERROR!");
                host.window.EndProgram();
            }
        }

        files.Close(file);
        Log(program, "Loaded Settings");
    } catch (const HostError& error) {
        program.ShowMessage("Error_Load_Settings : " + error.description, FormWindow::kStyleOk);
        host.window.EndProgram();
    }
}
