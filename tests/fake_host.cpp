/*
 * A scripted desktop that runs the program under test against files, windows, processes and a
 * clock held in memory. Start hands the form to the program, whose calls come back to the methods
 * here; they note themselves in the journal, change the fake state, or throw a HostError the test
 * asked for. Time is simulated: waits and RunIdle advance the clock, which marks a timer tick as
 * due, and a pump or RunIdle then delivers it. Window lookups drive the rest of the script, as
 * started programs show their windows and end after a set number of them.
 */
#include "fake_host.h"

#include "text/caption_key.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "app/layout.h"

namespace {

class MemoryFile : public RawFile {
public:
    // Refers to the host without owning it, so the host must outlive the open file.
    MemoryFile(FakeHost& host, std::string path) : host_(host), path_(std::move(path)) {}
    size_t Read(char* buffer, size_t size) override {
        // Looks the bytes up on each read, so text appended since the last read is seen. readChunk
        // forces short reads: 10 bytes with a chunk of 4 and a buffer of 8 arrive as 4, 4, 2 and
        // then 0 for the end.
        const std::string& bytes = host_.files[path_];
        const size_t n = std::min({size, host_.readChunk, bytes.size() - position_});
        std::copy_n(bytes.data() + position_, n, buffer);
        position_ += n;
        return n;
    }
    void Write(const std::string& bytes) override {
        if (host_.diskFull) throw HostError(kErrorDiskFull, "Disk full writing " + path_);
        host_.files[path_] += bytes;
        // Expects one whole line per write and journals it without its first 12 characters and its
        // line end. A write of 19 bytes leaves the 5 from position 12.
        if (path_ == host_.Path("Tolvane.log") && bytes.size() >= 14)
            host_.Record("Log " + bytes.substr(12, bytes.size() - 14));
    }

private:
    FakeHost& host_;
    std::string path_;
    size_t position_ = 0;
};

}  // namespace

// Shares its state with the list of processes due to end, so EndProcesses can mark the end after
// the handle was given out, and either side may go first.
class FakeHost::Process : public StartedProgram {
public:
    Process(FakeHost& host, std::shared_ptr<ProcessState> state) : host_(host), state_(std::move(state)) {}
    ProcessEnd End() override {
        ProcessEnd end;
        if (state_->ended) {
            end.kind = state_->ending.kind;
            end.number = state_->ending.number;
            // Measured at the time of asking, so it grows with the clock: an end at 5000 asked
            // about at 5750 gives 750.
            end.millisecondsAgo = host_.clockMs - state_->endedAt;
        }
        return end;
    }

private:
    FakeHost& host_;
    std::shared_ptr<ProcessState> state_;
};

void FakeHost::EndProcesses() {
    for (auto it = ending_.begin(); it != ending_.end();) {
        ProcessState& process = **it;
        // An ending set for after 2 lookups lets two pass and happens on the third; 0 ends the
        // process on the first lookup after its start.
        if (process.lookupsLeft-- > 0) {
            ++it;
            continue;
        }
        process.ended = true;
        process.endedAt = clockMs;
        Record("ProcessEnded " + process.commandLine);
        it = ending_.erase(it);
    }
}

FakeHost::FakeHost(LoneLineFeed loneLineFeed) : program_(platform_, loneLineFeed) { SetClock(14, 3, 27); }

bool FakeHost::CaseLess::operator()(const std::string& a, const std::string& b) const {
    // Names with equal keys count as one entry in a container ordered by this.
    return CaptionKey(a) < CaptionKey(b);
}

void FakeHost::Record(std::string entry) {
    if (recordJournal) journal.push_back(std::move(entry));
}

std::vector<std::string> FakeHost::LogLines() const {
    std::vector<std::string> lines;
    auto it = files.find("C:\\Tolvane\\Tolvane.log");
    if (it == files.end()) return lines;
    const std::string& log = it->second;
    size_t start = 0;
    // Splits at CR LF pairs only, so a lone line feed stays inside its line.
    for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(log.substr(start, end - start));
    // Marks a last line without a line end, so that a test comparing lines notices it: "a\r\nb"
    // gives "a" and "b<unterminated>".
    if (start != log.size()) lines.push_back(log.substr(start) + "<unterminated>");
    return lines;
}

std::vector<std::string> FakeHost::LogMessages() const {
    std::vector<std::string> messages;
    // Each line must have at least 12 characters, or substr throws; one of exactly 12 gives an
    // empty message.
    for (const std::string& line : LogLines()) messages.push_back(line.substr(12));
    return messages;
}

std::vector<std::string> FakeHost::Journal(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& entry : journal)
        if (entry.compare(0, prefix.size(), prefix) == 0) out.push_back(entry);
    return out;
}

void FakeHost::SetClock(int hour, int minute, int second) {
    // 14, 3, 27 gives 50607 seconds, so 50607000. The timer's due time stays as it was.
    clockMs = ((hour * 60LL + minute) * 60 + second) * 1000;
}

void FakeHost::AdvanceClock(long long ms) {
    clockMs += ms;
    // Only marks the tick; DeliverDueTick hands it over later. The due time moves in whole
    // intervals, not from the present: due at 1000 every 1000, a jump from 0 to 3500 makes one
    // tick and the next is due at 4000.
    if (timerInterval > 0 && clockMs >= timerDueAt) {
        tickDue_ = true;  // ticks that pile up coalesce into one, as WM_TIMER does
        while (timerDueAt <= clockMs) timerDueAt += timerInterval;
    }
}

void FakeHost::RunIdle(long long ms) {
    const long long end = clockMs + ms;
    while (clockMs < end) {
        // Stops at each due time so that ticks are not merged: 2500 ms with a fresh interval of
        // 1000 goes 1000, 1000, 500 and delivers two ticks. It is worked out anew each round, as a
        // tick may change the timer. The minimum of 1 keeps the loop moving when the due time is
        // already past.
        const long long step =
            timerInterval > 0 ? std::min(end - clockMs, std::max(1LL, timerDueAt - clockMs))
                              : end - clockMs;
        AdvanceClock(step);
        DeliverDueTick();
    }
}

void FakeHost::DeliverDueTick() {
    if (!tickDue_ || !created) return;
    // Cleared before the call, so a handler that pumps events does not get the same tick again.
    tickDue_ = false;
    events_->Tick();
}

void FakeHost::Start(FormEvents& form) { program_.Start(form); }

void FakeHost::Close() {
    Record("Close");
    program_.Close();
}

void FakeHost::CreateForm(WindowEvents& events) {
    Record("CreateForm");
    if (failing.count("CreateForm")) throw HostError(kErrorDisplay, "Cannot create Form1: no desktop");
    // Set before the timer starts, since ticks go to this object once created is true. A scripted
    // failure above leaves both untouched.
    events_ = &events;
    created = true;
    SetTimerInterval(layout::kTimer1Interval);
}

void FakeHost::ShowForm() {
    Record("ShowForm");
    shown = true;
}

void FakeHost::HideForm() {
    Record("HideForm");
    shown = false;
}

void FakeHost::RunEventLoop() {
    Record("RunEventLoop");
    // The test's hook plays the whole life of the loop; without one the loop returns at once.
    if (whileLoopRuns) whileLoopRuns();
}

void FakeHost::StopEventLoop() { Record("StopEventLoop"); }

Presence FakeHost::FindWindowA(const char* className, const std::string& windowName) {
    if (className != nullptr) throw HostError(5, "FindWindowA: a class name was passed");
    ++lookups;
    // Checked here as well as in Record to spare long polls the building of the text.
    if (recordJournal) Record("FindWindowA " + windowName);
    // Ends and new windows are settled before the answer, so this lookup already sees them. A
    // window set for after 2 lookups is missed twice and found on the third.
    EndProcesses();
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->lookupsLeft-- <= 0) {
            windows.insert(it->caption);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    if (windows.count(windowName)) return Presence::Present;
    return undecided.count(windowName) ? Presence::Unknown : Presence::Absent;
}

std::unique_ptr<StartedProgram> FakeHost::StartProgram(const std::string& commandLine, int showState) {
    Record("StartProgram " + commandLine + " " + std::to_string(showState));
    if (unstartable.count(commandLine) || commandLine.empty())
        throw HostError(kErrorCannotStart,
                        "Cannot start \"" + commandLine + "\": The system cannot find the file specified.");
    // Counts successful starts even with the journal off, when the list of command lines is not
    // kept.
    ++startCount;
    if (recordJournal) started.push_back(commandLine);
    auto it = programs.find(commandLine);
    if (it != programs.end() && !it->second.never)
        pending_.push_back({it->second.caption, it->second.afterLookups});

    auto process = std::make_shared<ProcessState>();
    auto ending = endings.find(commandLine);
    if (ending != endings.end()) {
        *process = {commandLine, ending->second, ending->second.afterLookups};
        // Only a program with a scripted ending is queued; for others nothing here marks an end.
        ending_.push_back(process);
    }
    return std::make_unique<Process>(*this, process);
}

void FakeHost::PumpEvents() {
    ++pumps;
    Record("PumpEvents");
    // The hook runs before the tick, so a tick it makes due is delivered in this same pump.
    if (onPump) onPump(pumps);
    DeliverDueTick();
}

void FakeHost::WaitForEvents(int milliseconds) {
    ++waits;
    Record("Wait " + std::to_string(milliseconds));
    // Turns a poll that would hang the test into a failure. The count runs over all waits of this
    // host, not one loop.
    if (waits > stuckAfterWaits)
        throw std::runtime_error("the scripted desktop: a wait of " + std::to_string(stuckAfterWaits) +
                                 " polls that never ends");
    // A long wait is cut short at kNewsAfterMs, as if something had woken it. A tick that falls
    // due stays marked until the next pump.
    AdvanceClock(std::min(milliseconds, kNewsAfterMs));
}

void FakeHost::SetTimerInterval(int milliseconds) {
    Record("SetTimerInterval " + std::to_string(milliseconds));
    timerInterval = milliseconds;
    timerDueAt = clockMs + milliseconds;
    // Stopping the timer also drops a tick already due; a change to another interval keeps it.
    if (milliseconds == 0) tickDue_ = false;
}

void FakeHost::ShowMessageBox(const std::string& prompt, int style, const std::string& title) {
    Record("ShowMessage " + title + " | " + prompt);
    boxes.push_back({prompt, style, title});
    // Runs while the box counts as open, after it was listed, so the hook can inspect it or act
    // behind it.
    if (whileBoxOpen) whileBoxOpen();
}

void FakeHost::EndProgram() {
    Record("EndProgram");
    ended = true;
    // Does not return to the caller: the exception unwinds the program's stack instead.
    throw ProgramEnded{};
}

LocalTime FakeHost::CurrentTime() {
    if (failing.count("CurrentTime")) throw HostError(5, "The clock cannot be read");
    const long long seconds = clockMs / 1000;
    LocalTime time;
    // The date is fixed; a clock run past midnight wraps to hour 0 of the same day.
    time.year = 2026, time.month = 12, time.day = 18;
    time.hour = static_cast<int>(seconds / 3600 % 24);
    time.minute = static_cast<int>(seconds / 60 % 60);
    time.second = static_cast<int>(seconds % 60);
    return time;
}

std::unique_ptr<RawFile> FakeHost::OpenFile(const std::string& path, OpenMode mode) {
    Record(std::string(mode == OpenMode::Input ? "OpenInput " : "OpenAppend ") + path);
    // "OpenFile" alone fails every open, and with a path after it just that file.
    if (failing.count("OpenFile") || failing.count("OpenFile " + path))
        throw HostError(kErrorPathAccess, "Path/File access error: " + path);
    if (directories.count(path))
        throw HostError(kErrorPathAccess, "Cannot open " + path + ": it is a directory");
    if (mode == OpenMode::Input && !files.count(path))
        throw HostError(kErrorFileNotFound, "File not found: " + path);
    if (onOpenFile) onOpenFile(path);
    files[path];  // appending creates the file
    return std::make_unique<MemoryFile>(*this, path);
}

void FakeHost::ClearRows() {
    Record("ClearRows");
    // Thrown before the change, so a failed clear leaves the old rows in place.
    if (failing.count("ClearRows")) throw HostError(5, "List1: the rows cannot be cleared");
    rows.clear();
}

void FakeHost::AppendRow(const std::string& text) {
    Record("AppendRow " + text);
    if (failing.count("AppendRow")) throw HostError(kErrorOutOfMemory, "List1: out of memory adding a row");
    rows.push_back(text);
}

void FakeHost::SetRowText(int16_t row, const std::string& text) {
    Record("SetRowText " + std::to_string(row) + " " + text);
    // Changes existing rows only: with three rows, 0 to 2 are accepted, and 3 throws rather than
    // adding one.
    if (row < 0 || static_cast<size_t>(row) >= rows.size())
        throw HostError(kErrorSubscriptOutOfRange, "List1 has no row " + std::to_string(row));
    rows[row] = text;
}

void FakeHost::Redraw() { Record("Redraw"); }
