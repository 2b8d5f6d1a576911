#pragma once
// The desktop's top-level client windows and their captions, as seen over
// a connection of our own to the X server, and the lookup by caption.
//
// Which windows count as top-level, shown or hidden, alike under every
// window manager and under none, on every screen of the display:
// - where a window manager advertises itself on a screen
//   (_NET_SUPPORTING_WM_CHECK on its root names a live window that names
//   itself) and keeps _NET_CLIENT_LIST, the windows of that list;
// - and every child of each root, mapped or not (withdrawn clients,
//   override-redirect windows; a manager's frames too, which have no
//   caption); where no manager keeps the list but one has reparented
//   clients into frames, the clients with WM_STATE found below a child
//   stand for it. A window that was a top-level stays one until it is
//   destroyed (a manager that takes a client into its frame, or lets go
//   of it, leaves it for a moment neither at the root nor in its list).
//   A manager's check window is no client; a window that has the id of
//   one that has gone (the next client gets the ids it freed) is.
// The caption is _NET_WM_NAME (UTF-8) if the window has it, else WM_NAME
// (Latin-1 STRING, UTF8_STRING, or COMPOUND_TEXT and any other encoding
// that Xlib converts); a window with neither has the empty caption. A
// STRING that is UTF-8 with a letter beyond ASCII is read both ways, and
// the window answers to either reading.
//
// A lookup has to be cheap, since a cycle makes one per entry and a wait
// one every 25 ms: the list keeps a view that X events keep current. Its
// selection on the roots and on the windows it knows tells it when windows
// come, go, are reparented or change their captions; a lookup takes the
// events that have arrived without blocking, refreshes only what they said
// changed (with the requests for it sent together), and answers from a
// table of caption keys, each with the number of windows that have it: one
// probe. A quiet desktop costs a lookup no request at all. Reading the
// connection costs a system call, more than the rest of a lookup: a lookup
// reads it when a millisecond has passed since it was last read, and
// always before it answers that a caption is missing, so a caption found
// is at most that old and a missing one is never so.
//
// What other programs put in their captions cannot fill Tolvane's memory:
// a caption longer than the longest caption looked for matches nothing,
// so the view reads and keeps at most that many characters of it, plus
// one. The longest is the longest title looked up so far, or more when
// set beforehand (SetLongestCaption); when it grows, the captions that
// were cut are read again, so answers stay exact.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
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
    // The longest title, in characters (text/utf8.h), that lookups will
    // ask for, such as the longest of the watched captions: set once they
    // are known, it spares the first lookups reading captions again.
    void SetLongestCaption(size_t characters) override;

    // Reads the events that have arrived, without blocking.
    void ProcessEvents() override;
    // The connection's descriptor, to wait on (close-on-exec).
    int Fd() const override;
    // The X server has gone away; nothing will be found any more.
    bool ConnectionLost() const;
    // Whether the X server still answers on this connection (a round trip).
    bool ServerAnswers();

    // The current view, for tests and benchmarks: window and caption (cut
    // after the longest caption's length plus one), by window id.
    std::vector<std::pair<uint32_t, std::string>> TopLevels();
    xcb_connection_t* Connection() const { return connection_; }

private:
    struct TopLevel {
        std::string caption;            // UTF-8, cut as the class comment says
        std::vector<std::string> keys;  // CaptionKey of each reading short enough to match
        bool cut = false;               // a reading was longer than the longest caption
    };
    struct Screen {
        xcb_window_t root;
        xcb_window_t managerCheck = 0;
        bool fromClientList = false;  // a manager keeps _NET_CLIENT_LIST
    };

    void Refresh(bool fromServer);
    void TakeEvents(bool fromServer);
    void RebuildTopLevels();
    std::vector<xcb_window_t> ClientListOfManager(Screen& screen);
    std::vector<xcb_window_t> RootChildren(xcb_window_t root);
    std::vector<xcb_window_t> ClientsOfRootChildren(const std::vector<xcb_window_t>& children);
    void Add(const std::vector<xcb_window_t>& windows);
    void Forget(xcb_window_t window);
    void FetchCaptions(const std::vector<xcb_window_t>& windows);
    void SetCaption(TopLevel& window, const std::vector<std::string>& readings, bool whole);
    void Handle(const xcb_generic_event_t& event);
    void Select(xcb_window_t window, uint32_t mask);
    bool IsRoot(xcb_window_t window) const;
    bool IsManagerCheck(xcb_window_t window) const;

    Display* display_ = nullptr;
    xcb_connection_t* connection_ = nullptr;  // display_'s
    std::vector<Screen> screens_;
    struct Atoms {
        xcb_atom_t netSupportingWmCheck, netClientList, netWmName, utf8String, wmState;
    } atoms_{};

    size_t longestCaption_ = 0;    // characters
    std::chrono::steady_clock::time_point lastRead_;  // of the connection
    bool topLevelsStale_ = true;   // rebuild the list of top-level windows
    std::unordered_map<xcb_window_t, TopLevel> topLevels_;
    std::unordered_set<xcb_window_t> captionsToRead_;  // of top-levels
    std::unordered_map<std::string, size_t> keyCounts_;  // windows with each key
};
