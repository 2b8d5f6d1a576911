#pragma once
// The desktop's top-level client windows and their captions, as seen over
// a connection of our own to the X server, and the lookup by caption.
//
// Which windows count as top-level, shown or hidden, alike under every
// window manager and under none:
// - when a window manager advertises itself (_NET_SUPPORTING_WM_CHECK on
//   the root names a live window that names itself) and keeps
//   _NET_CLIENT_LIST, the windows of that list;
// - and every child of the root, mapped or not (withdrawn clients,
//   override-redirect windows; a manager's frames too, which have no
//   caption); where no manager keeps the list but one has reparented
//   clients into frames, the clients with WM_STATE found below a child
//   stand for it. A window that was a top-level stays one until it is
//   destroyed (a manager that takes a client into its frame, or lets go
//   of it, leaves it for a moment neither at the root nor in its list).
//   The manager's check window is no client.
// The caption is _NET_WM_NAME (UTF-8) if the window has it, else WM_NAME
// (Latin-1 STRING, UTF8_STRING, or COMPOUND_TEXT and any other encoding
// that Xlib converts); a window with neither has the empty caption.
//
// A lookup has to be cheap, since a cycle makes one per entry and a wait
// one every 25 ms: the list keeps a view that X events keep current. Its
// selection on the root and on the windows it knows tells it when windows
// come, go, are reparented or change their captions; a lookup drains the
// events that have arrived without blocking, refreshes only what they said
// changed (with the requests for it sent together), and answers from the
// view. A quiet desktop costs a lookup no request at all.
#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/window_source.h"

typedef struct _XDisplay Display;

class X11WindowList : public WindowSource {
public:
    // Connects to `displayName` (null: $DISPLAY). Throws HostError when the
    // display cannot be opened.
    explicit X11WindowList(const char* displayName);
    ~X11WindowList() override;
    X11WindowList(const X11WindowList&) = delete;
    X11WindowList& operator=(const X11WindowList&) = delete;

    // Whether a top-level window's whole caption equals `title`, case
    // ignored (text/caption_key.h); Unknown once the connection is lost.
    Presence Find(const std::string& title) override;

    // Reads the events that have arrived, without blocking.
    void ProcessEvents() override;
    // The connection's descriptor, to wait on (close-on-exec).
    int Fd() const override;
    // The X server has gone away; nothing will be found any more.
    bool ConnectionLost() const;
    // Whether the X server still answers on this connection (a round trip).
    bool ServerAnswers();

    // The current view, for tests and benchmarks: window and caption.
    std::vector<std::pair<uint32_t, std::string>> TopLevels();
    xcb_connection_t* Connection() const { return connection_; }

private:
    struct Caption {
        std::string text;       // UTF-8
        std::string key;        // CaptionKey(text)
    };

    void Refresh();
    void RebuildTopLevels();
    std::vector<xcb_window_t> ClientListOfManager();
    std::vector<xcb_window_t> RootChildren();
    std::vector<xcb_window_t> ClientsOfRootChildren(const std::vector<xcb_window_t>& children);
    void FetchCaptions(const std::vector<xcb_window_t>& windows);
    void Handle(const xcb_generic_event_t& event);
    void Select(xcb_window_t window, uint32_t mask);

    Display* display_ = nullptr;
    xcb_connection_t* connection_ = nullptr;  // display_'s
    xcb_window_t root_ = 0;
    struct Atoms {
        xcb_atom_t netSupportingWmCheck, netClientList, netWmName, utf8String, wmState;
    } atoms_{};

    bool topLevelsStale_ = true;   // rebuild the list of top-level windows
    bool fromClientList_ = false;  // a manager keeps _NET_CLIENT_LIST
    xcb_window_t managerCheck_ = 0;
    std::vector<xcb_window_t> topLevels_;
    bool captionsStale_ = false;   // a caption of the view is to fetch again
    std::unordered_map<xcb_window_t, Caption> captions_;  // of top-levels; missing = to fetch
    // What a lookup scans: the top-levels in order, with their caption keys.
    std::vector<std::pair<xcb_window_t, std::string>> keys_;
};
