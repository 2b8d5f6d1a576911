#pragma once
// The desktop's top-level windows, as the cycle asks about them, and the
// quiet wait between the polls of a wait for a window.
#include <string>

#include "host/window_presence.h"

class Desktop {
public:
    virtual ~Desktop() = default;
    // Whether a top-level window's whole caption equals `windowName`, case
    // ignored (text/caption_key.h). `className` is always null here. The
    // sources of windows answer as window_presence.h says and are combined
    // by CombinePresence; the cycle starts a program only on Absent. A
    // desktop may answer from views that it keeps, rather than ask its
    // system each time:
    // - Present, from a view taken no earlier than the last PumpEvents or
    //   WaitForEvents (so a cycle may cost one look);
    // - Absent, only from a view that the system's change events have kept
    //   current since it was taken, else after looking again for this call.
    //   The polls of a wait (a lookup right after WaitForEvents) start
    //   nothing, so they may repeat the last real miss of the same title
    //   while no window event came since.
    virtual Presence FindWindowA(const char* className, const std::string& windowName) = 0;

    // Blocks until an event for our window or the desktop is waiting, the
    // process of a StartedProgram still held ends, or `milliseconds` have
    // passed. Used between the polls of a wait so that it never spins.
    virtual void WaitForEvents(int milliseconds) = 0;

    // The longest caption that will be asked for, in characters, once the
    // settings are loaded: a longer caption matches nothing, so a view
    // need keep no more of one than that, plus one character.
    virtual void SetLongestCaption(size_t /*characters*/) {}
};
