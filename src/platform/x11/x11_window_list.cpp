#include "platform/x11/x11_window_list.h"

#include <X11/Xlib-xcb.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/host_error.h"
#include "platform/x11/caption_text.h"
#include "platform/x11/x_errors.h"
#include "platform/x11/xcb_reply.h"
#include "text/caption_key.h"
#include "text/utf8.h"

namespace {

// The most of a WM_NAME of another encoding than STRING or UTF8_STRING
// that is read, in 32-bit units: its bytes per character have no bound
// (escape sequences), so such a caption that the first request does not
// read whole is asked for again, up to this.
constexpr uint32_t kMaxEncodedCaptionUnits = 1 << 16;
}  // namespace

X11WindowList::X11WindowList(const char* displayName) {
    // Opened by Xlib, which converts the captions of legacy encodings;
    // every request and event goes over XCB, whose errors come back as
    // events, and no Xlib error may end the program either.
    InstallXErrorHandler();
    display_ = XOpenDisplay(displayName);
    if (!display_) {
        const char* name = displayName ? displayName : std::getenv("DISPLAY");
        throw HostError(kErrorDisplay, std::string("Cannot open the X display \"") + (name ? name : "") + "\"");
    }
    XSetEventQueueOwner(display_, XCBOwnsEventQueue);
    index_.SetLongestCaption(0);  // until a lookup or the settings say more
    connection_ = XGetXCBConnection(display_);
    const int fd = xcb_get_file_descriptor(connection_);
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);

    // Selected before anything is read, so that no change falls between
    // the first view and the events that keep it current.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_)); it.rem; xcb_screen_next(&it)) {
        screens_.push_back(Screen{it.data->root});
        Select(it.data->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
    }

    const char* names[] = {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST", "_NET_WM_NAME",
                           "UTF8_STRING", "WM_STATE"};
    xcb_atom_t* slots[] = {&atoms_.netSupportingWmCheck, &atoms_.netClientList, &atoms_.netWmName,
                           &atoms_.utf8String, &atoms_.wmState};
    constexpr int kAtoms = sizeof names / sizeof names[0];
    xcb_intern_atom_cookie_t cookies[kAtoms];
    for (int i = 0; i < kAtoms; ++i)
        cookies[i] = xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    for (int i = 0; i < kAtoms; ++i) {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookies[i], nullptr));
        *slots[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
}

X11WindowList::~X11WindowList() { XCloseDisplay(display_); }

int X11WindowList::Fd() const { return xcb_get_file_descriptor(connection_); }

bool X11WindowList::ConnectionLost() const { return xcb_connection_has_error(connection_) != 0; }

bool X11WindowList::ServerAnswers() {
    if (ConnectionLost()) return false;
    XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return reply != nullptr;
}

void X11WindowList::Select(xcb_window_t window, uint32_t mask) {
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
}

size_t X11WindowList::ScreenOfRoot(xcb_window_t window) const {
    size_t i = 0;
    while (i < screens_.size() && screens_[i].root != window) ++i;
    return i;
}

bool X11WindowList::IsManagerCheck(xcb_window_t window) const {
    for (const Screen& screen : screens_)
        if (screen.managerCheck == window) return true;
    return false;
}

Presence X11WindowList::Find(const std::string& title) {
    // No more characters than bytes: most titles need no count.
    const size_t longest = index_.LongestCaption();
    if (title.size() > longest) SetLongestCaption(std::max(longest, CharacterCount(title)));
    // What the loop or a reply has taken in already, without a system call.
    Refresh(false);
    Presence answer = index_.Find(title);
    if (answer != Presence::Present) {
        Refresh(true);  // missing only after all that the server sent
        answer = index_.Find(title);
    }
    // The composition ends the program once the X server has gone: nothing
    // that a dead connection says may start a program before that.
    return ConnectionLost() ? Presence::Unknown : answer;
}

void X11WindowList::SetLongestCaption(size_t characters) {
    // A longer bound needs what was cut.
    for (CaptionIndex::Id window : index_.SetLongestCaption(characters))
        captionsToRead_.insert(static_cast<xcb_window_t>(window));
}

std::vector<std::pair<uint32_t, std::string>> X11WindowList::TopLevels() {
    Refresh(true);
    std::vector<std::pair<uint32_t, std::string>> view;
    for (const auto& [window, caption] : index_.Windows()) view.emplace_back(static_cast<uint32_t>(window), caption);
    return view;
}

void X11WindowList::ProcessEvents() { TakeEvents(true); }

void X11WindowList::TakeEvents(bool fromServer) {
    // Events may also wait in the queue without a read: taken in by the
    // wait for a reply.
    while (xcb_generic_event_t* event =
               fromServer ? xcb_poll_for_event(connection_) : xcb_poll_for_queued_event(connection_)) {
        Handle(*event);
        std::free(event);
    }
}

void X11WindowList::Handle(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        const size_t root = ScreenOfRoot(e.window);
        if (root < screens_.size()) {
            if (e.atom == atoms_.netSupportingWmCheck) screens_[root].rebuild = true;
            if (e.atom == atoms_.netClientList) screens_[root].clientListChanged = true;
        } else if (e.atom == atoms_.netWmName || e.atom == XCB_ATOM_WM_NAME) {
            if (topLevels_.count(e.window)) captionsToRead_.insert(e.window);
        } else if (e.atom == atoms_.wmState) {
            // A client now, which stands for the child of the root it is in.
            auto placed = placed_.find(e.window);
            if (placed != placed_.end() && !screens_[placed->second.screen].fromClientList)
                toWalk_.emplace(placed->second.rootChild, placed->second.screen);
        }
        break;
    }
    case XCB_CREATE_NOTIFY: {
        // Selected on the roots only: a new child of a root.
        const auto& e = reinterpret_cast<const xcb_create_notify_event_t&>(event);
        const size_t root = ScreenOfRoot(e.parent);
        if (root < screens_.size()) toWalk_.emplace(e.window, root);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        // Told by the root it left or joined, and by the window itself.
        const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        const size_t root = ScreenOfRoot(e.parent);
        if (root < screens_.size()) {
            toWalk_.emplace(e.window, root);
        } else {
            // It stays a top-level if it was one; the child of the root
            // that it went into may now stand for a client.
            placed_.erase(e.window);
            moved_.push_back(e.parent);
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        // Out of the view at once: its id may come back as a new window,
        // which needs a selection of its own.
        Forget(e.window);
        placed_.erase(e.window);
        toWalk_.erase(e.window);
        for (Screen& screen : screens_)
            if (screen.managerCheck == e.window) {
                screen.managerCheck = 0;
                screen.rebuild = true;
            }
        break;
    }
    default:
        // Errors for windows that vanished before a request reached them,
        // and the map and configure events that come with the selection.
        break;
    }
}

void X11WindowList::Forget(xcb_window_t window) {
    captionsToRead_.erase(window);
    if (topLevels_.erase(window)) index_.Gone(window);
}

void X11WindowList::Refresh(bool fromServer) {
    TakeEvents(fromServer);
    if (ConnectionLost()) {
        topLevels_.clear();
        captionsToRead_.clear();
        index_.Lose();
        return;
    }
    UpdateTopLevels();
    if (!captionsToRead_.empty()) {
        const std::vector<xcb_window_t> windows(captionsToRead_.begin(), captionsToRead_.end());
        captionsToRead_.clear();
        FetchCaptions(windows);
    }
    // The first view is whole: every window that the server had is in it.
    if (index_.Freshness() == CaptionIndex::State::Starting) index_.Back();
}

void X11WindowList::FetchCaptions(const std::vector<xcb_window_t>& windows) {
    // Enough bytes for one character more than the longest caption, as a
    // character of UTF-8 or Latin-1 takes at most 4 bytes: what is cut off
    // past that cannot change whether the caption matches.
    const uint32_t units = static_cast<uint32_t>(std::min<size_t>(index_.LongestCaption() + 1, UINT32_MAX / 4));
    std::vector<xcb_get_property_cookie_t> netNames, names;
    for (xcb_window_t window : windows) {
        netNames.push_back(
            xcb_get_property(connection_, 0, window, atoms_.netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0, units));
        names.push_back(
            xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, units));
    }
    for (size_t i = 0; i < windows.size(); ++i) {
        auto netName = PropertyReply(connection_, netNames[i]);
        auto name = PropertyReply(connection_, names[i]);
        const bool hasNetName = netName && netName->type != XCB_ATOM_NONE && netName->format == 8;
        if (!hasNetName && name && name->type != XCB_ATOM_STRING && name->type != atoms_.utf8String &&
            name->bytes_after > 0)
            name = PropertyReply(connection_, xcb_get_property(connection_, 0, windows[i], XCB_ATOM_WM_NAME,
                                                               XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxEncodedCaptionUnits));
        if (!netName || !name) {
            Forget(windows[i]);  // destroyed since the list was read
            continue;
        }
        // What was read of a caption that is not whole is already longer
        // than the longest caption (of another encoding: longer than 256 KiB).
        if (hasNetName)
            index_.Named(windows[i], {Bytes(netName.get())}, netName->bytes_after == 0);
        else if (name->type != XCB_ATOM_NONE && name->format == 8)
            index_.Named(windows[i], WmNameReadings(display_, name->type, atoms_.utf8String, Bytes(name.get())),
                         name->bytes_after == 0);
        else
            index_.Named(windows[i], std::string());
    }
}
