#include "monitor/on_tick.h"

#include <algorithm>

#include "log/log.h"

namespace {

void Show_Row(Host& host, int32_t Index, const std::string& text) {
    host.rows.SetRowText(static_cast<int16_t>(Index - 1), text);
    host.rows.Redraw();
    host.window.PumpEvents();
}

void Restart_Failed(Runtime& program, int32_t Index, const std::string& Title, const std::string& Why) {
    Log(program, "Restart failed " + Title + " : " + Why);
    Show_Row(program.Platform(), Index, Title);
}

// "(exit code 2)", "(killed by signal 9)".
std::string How_It_Ended(const ProcessEnd& End) {
    const std::string Number = std::to_string(End.number);
    return End.kind == ProcessEnd::Kind::Signalled ? "(killed by signal " + Number + ")"
                                                    : "(exit code " + Number + ")";
}

// How long a wait may sleep when no event comes: until the next look at
// the program's processes, or the end of the grace of one that has ended.
int Quiet_Wait_Ms(const ProcessEnd& End, int EndedGraceMs) {
    if (!End.Ended()) return kQuietWaitMs;
    return static_cast<int>(std::min<int64_t>(kQuietWaitMs, EndedGraceMs - End.millisecondsAgo));
}

// Starts the program of a slot whose window is missing and waits for it.
void Restart_Entry(Runtime& program, int32_t Index, const WatchEntry& Entry, const int16_t& Stopping,
                   int EndedGraceMs) {
    Host& host = program.Platform();
    const std::string& Title = Entry.Title;
    Log(program, "Restarting " + Title);
    Show_Row(host, Index, "Restarting " + Title);

    std::unique_ptr<StartedProgram> Started;
    try {
        Started = host.processes.StartProgram(Entry.Program, Processes::kShowNoActivate);
    } catch (const HostError& error) {
        Restart_Failed(program, Index, Title, error.description);
        return;
    }

    while (!Stopping) {
        const Presence Window = host.desktop.FindWindowA(nullptr, Title);
        host.window.PumpEvents();
        if (Window == Presence::Present || Stopping) break;
        // Still no window. A program that has ended gets one grace period
        // for a process it handed over to; one still running, no limit.
        const ProcessEnd End = Started->End();
        if (End.Ended() && End.millisecondsAgo >= EndedGraceMs) {
            Restart_Failed(program, Index, Title,
                           Entry.Program + " ended before its window appeared " + How_It_Ended(End));
            return;
        }
        host.desktop.WaitForEvents(Quiet_Wait_Ms(End, EndedGraceMs));
    }

    Log(program, "Restarted " + Title);
    Show_Row(host, Index, Title);
}

}  // namespace

void OnTick(Runtime& program, const WatchList& Entries, const int16_t& Stopping, int EndedGraceMs) {
    Desktop& desktop = program.Platform().desktop;
    if (Stopping) return;
    const int32_t Bound = Entries.UpperBound();
    for (int32_t Index = 1; Index <= Bound; ++Index) {
        const WatchEntry& Entry = Entries(Index);
        // Only a caption that every source says is absent: a source that
        // cannot tell starts nothing.
        if (Entry.InUse && desktop.FindWindowA(nullptr, Entry.Title) == Presence::Absent)
            Restart_Entry(program, Index, Entry, Stopping, EndedGraceMs);
        if (Stopping) return;
    }
}
