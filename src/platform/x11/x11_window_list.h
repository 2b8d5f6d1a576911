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
// A lookup has to be cheap, since a cycle makes one per entry: the list
// keeps a view that X events keep current. Its selection on the roots and
// on the windows it knows tells it when windows come, go, are reparented
// or change their captions; a lookup takes the events that have arrived
// without blocking, refreshes only what they said changed (with the
// requests for it sent together), and answers from its caption index
// (host/caption_index.h): one probe. A new, reparented or renamed window
// costs a few requests whatever the size of the desktop: only the child of
// the root that an event names is looked at (x11_top_levels.cpp), and a
// manager's client list, read again when it changes, is the check that no
// client was missed. A whole screen is looked at only at the start and
// when its manager comes or goes. (Without a manager's list, a client made
// inside another program's window, never a child of the root, is found
// when that window's child of the root is looked at again: a window
// reparented into it, or WM_STATE set on a window known in it.) A quiet desktop costs a lookup no
// request at all. Reading the connection costs a system call, more than
// the rest of a lookup, and the owner's loop reads it whenever it is
// readable (ProcessEvents): a lookup that finds its caption answers from
// what has been read, without a system call or a clock read, and one that
// misses reads the connection first, so a missing caption is never one
// that the server has already shown.
//
// What other programs put in their captions cannot fill Tolvane's memory:
// a caption longer than the longest caption looked for matches nothing,
// so the view reads and keeps at most that many characters of it, plus
// one. The longest is the longest title looked up so far, or more when
// set beforehand (SetLongestCaption); when it grows, the captions that
// were cut are read again, so answers stay exact.
#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/caption_index.h"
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
    static constexpr uint32_t kTopLevelMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

    struct Screen {
        xcb_window_t root;
        xcb_window_t managerCheck = 0;
        bool fromClientList = false;     // a manager keeps _NET_CLIENT_LIST
        bool rebuild = true;             // look at the whole screen again
        bool clientListChanged = false;  // read the manager's list again
    };
    // The child of a root that a window lies under (itself, for one), and
    // that root's screen; no child: not known to lie under one.
    struct Placement {
        xcb_window_t rootChild = 0;
        size_t screen = 0;
    };

    void Refresh(bool fromServer);
    void TakeEvents(bool fromServer);
    // In x11_top_levels.cpp: finding the top-level windows.
    void UpdateTopLevels();
    void RebuildScreen(size_t index);
    Placement PlacementOf(xcb_window_t window);
    std::vector<xcb_window_t> ClientListOfManager(Screen& screen);
    std::vector<xcb_window_t> RootChildren(xcb_window_t root);
    std::vector<xcb_window_t> ClientsOfRootChildren(const std::vector<xcb_window_t>& children, size_t screen);
    void Add(const std::vector<xcb_window_t>& windows);
    void Forget(xcb_window_t window);
    void FetchCaptions(const std::vector<xcb_window_t>& windows);
    void Handle(const xcb_generic_event_t& event);
    void Select(xcb_window_t window, uint32_t mask);
    // The screen whose root `window` is, or screens_.size().
    size_t ScreenOfRoot(xcb_window_t window) const;
    bool IsManagerCheck(xcb_window_t window) const;

    Display* display_ = nullptr;
    xcb_connection_t* connection_ = nullptr;  // display_'s
    std::vector<Screen> screens_;
    struct Atoms {
        xcb_atom_t netSupportingWmCheck, netClientList, netWmName, utf8String, wmState;
    } atoms_{};

    // What the events said changed: children of a root to look at (with
    // their screen), and windows that others were reparented below.
    std::unordered_map<xcb_window_t, size_t> toWalk_;
    std::vector<xcb_window_t> moved_;
    // The windows below a root that the view has selected, and where.
    std::unordered_map<xcb_window_t, Placement> placed_;
    std::unordered_set<xcb_window_t> topLevels_;       // selected; in the index once their captions are read
    std::unordered_set<xcb_window_t> captionsToRead_;  // of top-levels
    CaptionIndex index_;
};
