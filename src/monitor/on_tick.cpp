#include "monitor/on_tick.h"

#include "log/log.h"

namespace {

void Show_Row(Host& host, int32_t Index, const std::string& text) {
    host.SetRowText(static_cast<int16_t>(Index - 1), text);
    host.Redraw();
    host.PumpEvents();
}

// Starts the program of a slot whose window is missing and waits for it.
void Restart_Entry(Host& host, int32_t Index, const WatchEntry& Entry, const int16_t& Stopping) {
    const std::string& Title = Entry.Title;
    Log(host, "Restarting " + Title);
    Show_Row(host, Index, "Restarting " + Title);

    try {
        host.StartProgram(Entry.Program, Host::kShowNoActivate);
    } catch (const HostError& error) {
        Log(host, "Restart failed " + Title + " : " + error.description);
        Show_Row(host, Index, Title);
        return;
    }

    uint32_t Handle = 0;
    while (Handle == 0 && !Stopping) {
        Handle = host.FindWindowA(nullptr, Title);
        host.PumpEvents();
        if (Handle == 0 && !Stopping) host.WaitForEvents(kPollIntervalMs);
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
        if (Entry.InUse && host.FindWindowA(nullptr, Entry.Title) == 0)
            Restart_Entry(host, Index, Entry, Stopping);
        if (Stopping) return;
    }
}
