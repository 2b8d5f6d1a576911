#pragma once
// Form1: the program's one window, its instance state and its handlers.
//
// The runtime (runtime/runtime.h) has the platform create the window
// hidden with List1, Timer1 (10000 ms, running from that moment) and
// Label1, delivers the load event, and shows the window only when OnLoad
// has returned. Closing the window runs OnUnload, which ends the program
// inside the handler.
#include <cstdint>

#include "runtime/runtime.h"
#include "watchlist/watch_list.h"

class Form1 : public FormEvents {
public:
    explicit Form1(Runtime& program) : program_(program) {}

    void OnLoad() override;
    void OnUnload(int16_t& cancel) override;
    void OnTerminate() override;
    void OnTick() override;

    // Instance state, for the whole life of the program.
    WatchList Entries;
    int16_t Stopping = 0;  // -1 once OnUnload has begun; never cleared

private:
    Runtime& program_;
};
