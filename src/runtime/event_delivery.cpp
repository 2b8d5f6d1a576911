/*
 * Passes each form event through Run, which turns an escaping HostError or bad_alloc into a
 * message box and the program's end; other exceptions pass through. Tick adds a guard against
 * re-entry, with two flags that nested calls share.
 */
#include "runtime/event_delivery.h"

#include <new>

std::string UncaughtErrorPrompt(const HostError& error) {
    return "Error " + std::to_string(error.number) + " : " + error.description;
}

template <typename Handler>
void EventDelivery::Run(Handler handler) {
    try {
        handler();
        return;
    } catch (const HostError& error) {
        EndWith(error);
    } catch (const std::bad_alloc&) {
        EndWith(HostError(kErrorOutOfMemory, "Out of memory"));
    }
}

void EventDelivery::EndWith(const HostError& error) {
    host_.ShowMessage(UncaughtErrorPrompt(error), Host::kStyleError, "Tolvane");
    host_.EndProgram();
}

void EventDelivery::Load() {
    Run([this] { form_.OnLoad(); });
}

bool EventDelivery::Unload() {
    int16_t cancel = 0;
    Run([this, &cancel] { form_.OnUnload(cancel); });
    return cancel == 0;
}

void EventDelivery::Terminate() {
    Run([this] { form_.OnTerminate(); });
}

void EventDelivery::Tick() {
    if (host_.MessageBoxOpen()) return;
    if (tickRunning_) {
        tickHeld_ = true;
        return;
    }
    tickRunning_ = true;
    do {
        // Cleared before the handler runs, so only ticks arriving during this run cause another;
        // three nested ticks still give one more run.
        tickHeld_ = false;
        Run([this] { form_.OnTick(); });
    } while (tickHeld_ && !host_.MessageBoxOpen());
    tickRunning_ = false;
}
