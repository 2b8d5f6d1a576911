#pragma once
// The toplevel windows of a Wayland compositor and their titles, kept
// current by the compositor's events (wayland_connection.h) in a caption
// index (host/caption_index.h), which answers: unknown until the first
// connection has reported every window; once that is lost, the windows it
// showed stay present until a new connection has reported every window.
//
// A lookup never blocks on the compositor: one that finds its title
// answers from what has been read; one that misses first reads what has
// arrived on the connection and dispatches it into the index.
// The owner also watches Fd() and calls ProcessEvents() when it is
// readable, so that the view keeps up while nobody asks: a compositor
// drops a client that leaves its events unread for long.
//
// Only the start waits for the compositor, a bounded time, to read its
// globals and the windows that exist already. Once the connection is lost
// (it broke, the compositor failed it or finished the list), Tolvane says
// so once on stderr, connects again without waiting at each tick
// (ReconnectIfLost), and says when the list is back.
#include <cstddef>
#include <memory>
#include <string>

#include "host/window_source.h"
#include "host/caption_index.h"
#include "platform/wayland/toplevel_view.h"
#include "platform/wayland/wayland_desktop.h"

class WaylandConnection;

class WaylandWindowList : public WindowSource {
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
    // WAYLAND_DISPLAY) and reads the first toplevel list on offer. Throws
    // HostError when a call that sets up the wait for it fails (the
    // reconnection of ReconnectIfLost as well).
    static Opened Open(const std::string& display);
    // The same for $WAYLAND_DISPLAY, nothing when it is unset; a problem
    // is also said on stderr, once.
    static Opened OpenFromEnvironment();

    ~WaylandWindowList() override;
    WaylandWindowList(const WaylandWindowList&) = delete;
    WaylandWindowList& operator=(const WaylandWindowList&) = delete;

    // Whether a window's whole title equals `title`, letter case ignored.
    Presence Find(const std::string& title) override;
    // Once the watched captions are known.
    void SetLongestCaption(size_t characters) override;

    // Reads and dispatches the events that have arrived, without blocking.
    void ProcessEvents() override;
    // While the list is lost, connects again (an attempt still under way
    // is given up); its first answers are read as they arrive.
    void ReconnectIfLost() override;
    // The descriptor to wait on: readable when the connection of the
    // moment has events. The same for the life of the list.
    int Fd() const override { return readyFd_; }
    bool Lost() const { return index_.Freshness() == CaptionIndex::State::Lost; }

private:
    explicit WaylandWindowList(std::string display);
    void Watch(std::unique_ptr<WaylandConnection> connection);
    void Drop();
    void FollowTheConnection();
    void LoseTheConnection();

    std::string displayName_;
    int readyFd_;  // an epoll set of the connection's socket
    CaptionIndex index_;
    ToplevelView view_{index_};  // of the connection of the moment
    std::unique_ptr<WaylandConnection> connection_;  // the one current or under way
};
