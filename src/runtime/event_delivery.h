#pragma once
// How every host hands Form1's events to their handlers. The real hosts and
// the test desktop all go through here, so the rules below hold alike:
//
// - A HostError that leaves a handler is shown in a box titled "Tolvane",
//   and then the program ends.
// - A tick of Timer1 that falls due while a tick handler runs (inside its
//   PumpEvents) is held, and delivered once when that handler has returned.
//   A cycle therefore never runs inside a cycle.
// - No tick is delivered while a message box is open.
#include <cstdint>

#include "host/host.h"

class EventDelivery {
public:
    EventDelivery(Host& host, FormEvents& form) : host_(host), form_(form) {}

    void Load();
    // Returns true when the close may go ahead (cancel left at 0).
    bool Unload();
    void Terminate();
    void Tick();

private:
    template <typename Handler>
    void Run(Handler handler);
    // Shows an error that no handler caught, and ends the program.
    void EndWith(const HostError& error);

    Host& host_;
    FormEvents& form_;
    bool tickRunning_ = false;
    bool tickHeld_ = false;
};

// The text of the box for a host error that no handler caught.
std::string UncaughtErrorPrompt(const HostError& error);
