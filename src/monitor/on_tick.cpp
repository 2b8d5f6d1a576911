#include "monitor/on_tick.h"

#include "log/log.h"

namespace {

void Show_Row(Host& host, int32_t Index, const std::string& text) {
    host.SetRowText(static_cast<int16_t>(Index - 1), text);
    host.Redraw();
    host.PumpEvents();
}

void Restart_Failed(Host& host, int32_t Index, const std::string& Title, const std::string& Why) {
    Log(host, "Restart failed " + Title + " : " + Why);
    Show_Row(host, Index, Title);
}

// "(exit code 2)", "(killed by signal 9)".
std::string How_It_Ended(const ProcessEnd& End) {
    const std::string Number = std::to_string(End.number);
    return End.kind == ProcessEnd::Kind::Signalled ? "(killed by signal " + Number + ")"
                                                    : "(exit code " + Number + ")";
}

// Starts the program of a slot whose window is missing and waits for it.
void Restart_Entry(Host& host, int32_t Index, const WatchEntry& Entry, const int16_t& Stopping) {
    const std::string& Title = Entry.Title;
    Log(host, "Restarting " + Title);
    Show_Row(host, Index, "Restarting " + Title);

    std::unique_ptr<StartedProgram> Started;
    try {
        Started = host.StartProgram(Entry.Program, Host::kShowNoActivate);
    } catch (const HostError& error) {
        Restart_Failed(host, Index, Title, error.description);
        return;
    }

    while (!Stopping) {
        const Presence Window = host.FindWindowA(nullptr, Title);
        host.PumpEvents();
        if (Window == Presence::Present || Stopping) break;
        // Still no window. A program that has ended gets one grace period
        // for a process it handed over to; one still running, no limit.
        const ProcessEnd End = Started->End();
        if (End.Ended() && End.millisecondsAgo >= kEndedGraceMs) {
            Restart_Failed(host, Index, Title,
                           Entry.Program + " ended before its window appeared " + How_It_Ended(End));
            return;
        }
        host.WaitForEvents(kPollIntervalMs);
    }

    Log(host, "Restarted " + Title);
    Show_Row(host, Index, Title);
}

}  // namespace

void OnTick(Host& host, const WatchList& Entries, const int16_t& Stopping) {
    if (Stopping) return;
    const int32_t Bound = Entries.UpperBound();
    for (int32_t Index = 1; Index <= Bound; ++Index) {
        const WatchEntry& Entry = Entries(Index);
        // Only a caption that every source says is absent: a source that
        // cannot tell starts nothing.
        if (Entry.InUse && host.FindWindowA(nullptr, Entry.Title) == Presence::Absent)
            Restart_Entry(host, Index, Entry, Stopping);
        if (Stopping) return;
    }
}
