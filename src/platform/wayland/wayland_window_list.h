#pragma once
// The toplevel windows of a Wayland compositor and their titles, kept
// current by the compositor's events, read through the first toplevel list
// that it offers (wayland_desktop.h gives the order).
//
// A lookup never blocks on the compositor: it reads what has arrived on
// the connection, dispatches it into the view (toplevel_view.h) and answers
// from the view. The owner also watches Fd() and calls ProcessEvents()
// when it is readable, so that the view keeps up while nobody asks.
//
// Only the start waits for the compositor, a bounded time, to read its
// globals and the windows that exist already.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/window_presence.h"
#include "platform/wayland/toplevel_view.h"
#include "platform/wayland/wayland_desktop.h"

class ToplevelList;
struct wl_display;
struct wl_registry;

class WaylandWindowList {
public:
    // What connecting found: the list (null when there is none to read)
    // and, when there is none, what to tell the user.
    struct Opened {
        std::unique_ptr<WaylandWindowList> list;
        std::string problem;  // "" when the list is there or Wayland is not in use
        bool noWindowList = false;  // connected, but the compositor offers no list
        WaylandDesktop desktop = WaylandDesktop::Unknown;  // named by its globals, when it offers no list
    };
    // Connects to `display` (a socket name or absolute path, as in
    // WAYLAND_DISPLAY) and binds the first toplevel list on offer.
    static Opened Open(const std::string& display);
    // The same for $WAYLAND_DISPLAY, nothing when it is unset; a problem
    // is also said on stderr, once.
    static Opened OpenFromEnvironment();

    ~WaylandWindowList();
    WaylandWindowList(const WaylandWindowList&) = delete;
    WaylandWindowList& operator=(const WaylandWindowList&) = delete;

    // Whether a window's whole title equals `title`, letter case ignored;
    // Unknown once the connection is lost.
    Presence Find(const std::string& title);

    // Reads and dispatches the events that have arrived, without blocking.
    void ProcessEvents();
    // The connection's descriptor to wait on; -1 once it is lost.
    int Fd() const;
    bool ConnectionLost() const { return lost_; }
    ToplevelProtocol Protocol() const { return protocol_; }

    // The current titles, for tests and benchmarks.
    std::vector<std::string> Titles();

private:
    struct Global {
        uint32_t name;
        std::string interface;
        uint32_t version;
    };

    WaylandWindowList(wl_display* display, std::string name);
    bool RoundTrip(int timeoutMilliseconds);
    void ReadEvents(int timeoutMilliseconds);
    void Lose(const char* what);
    static void OnGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version);
    static void OnGlobalRemove(void*, wl_registry*, uint32_t);

    wl_display* display_;
    std::string displayName_;
    wl_registry* registry_ = nullptr;
    std::vector<Global> globals_;
    ToplevelProtocol protocol_ = ToplevelProtocol::None;
    std::unique_ptr<ToplevelList> list_;
    ToplevelView view_;
    bool lost_ = false;
};
