#pragma once
// One source of windows that a desktop combines (the X11 view, each
// Wayland list): it keeps a view of its windows current from its system's
// events and answers as window_presence.h says.
#include <cstddef>
#include <string>

#include "host/window_presence.h"

class WindowSource {
public:
    virtual ~WindowSource() = default;
    // Whether a window's whole caption equals `caption`, case ignored
    // (text/caption_key.h). Reads what has arrived first, never blocks.
    virtual Presence Find(const std::string& caption) = 0;
    // Reads and applies the events that have arrived, without blocking.
    virtual void ProcessEvents() = 0;
    // The descriptor to wait on for its events; -1 while there is none.
    virtual int Fd() const = 0;
    // A caption longer than this many characters matches nothing.
    virtual void SetLongestCaption(size_t /*characters*/) {}
    // Once a tick: a source that has lost its desktop tries to connect
    // again, without blocking.
    virtual void ReconnectIfLost() {}
};
