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
#include "text/caption_key.h"
#include "text/utf8.h"

namespace {

// The most of a WM_NAME of another encoding than STRING or UTF8_STRING
// that is read, in 32-bit units: its bytes per character have no bound
// (escape sequences), so such a caption that the first request does not
// read whole is asked for again, up to this.
constexpr uint32_t kMaxEncodedCaptionUnits = 1 << 16;
// How far below a child of the root a client with WM_STATE is looked for:
// a frame's own children, and one level of decoration inside them.
constexpr int kMaxClientDepth = 2;

// How long a lookup that finds its caption may go without reading the
// connection.
constexpr std::chrono::milliseconds kReadInterval(1);

constexpr uint32_t kTopLevelMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

Reply<xcb_get_property_reply_t> PropertyReply(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(c, cookie, nullptr));
}

// The one window that a WINDOW property names, or 0.
xcb_window_t WindowValue(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply) < 4)
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
}

std::string Bytes(const xcb_get_property_reply_t* reply) {
    return std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                       static_cast<size_t>(xcb_get_property_value_length(reply)));
}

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
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookies[i], nullptr));
        *slots[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
}

X11WindowList::~X11WindowList() { XCloseDisplay(display_); }

int X11WindowList::Fd() const { return xcb_get_file_descriptor(connection_); }

bool X11WindowList::ConnectionLost() const { return xcb_connection_has_error(connection_) != 0; }

bool X11WindowList::ServerAnswers() {
    if (ConnectionLost()) return false;
    Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return reply != nullptr;
}

void X11WindowList::Select(xcb_window_t window, uint32_t mask) {
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
}

bool X11WindowList::IsRoot(xcb_window_t window) const {
    for (const Screen& screen : screens_)
        if (screen.root == window) return true;
    return false;
}

bool X11WindowList::IsManagerCheck(xcb_window_t window) const {
    for (const Screen& screen : screens_)
        if (screen.managerCheck == window) return true;
    return false;
}

Presence X11WindowList::Find(const std::string& title) {
    // No more characters than bytes: most titles need no count.
    if (title.size() > longestCaption_) SetLongestCaption(std::max(longestCaption_, CharacterCount(title)));
    const std::string key = CaptionKey(title);
    const bool readDue = std::chrono::steady_clock::now() - lastRead_ >= kReadInterval;
    Refresh(readDue);
    if (!readDue && !keyCounts_.count(key)) Refresh(true);  // missing only after all that the server sent
    if (ConnectionLost()) return Presence::Unknown;
    return keyCounts_.count(key) ? Presence::Present : Presence::Absent;
}

void X11WindowList::SetLongestCaption(size_t characters) {
    // A shorter bound leaves what was read: it cannot match and is cut
    // at the next change. A longer one needs what was cut.
    if (characters > longestCaption_)
        for (const auto& window : topLevels_)
            if (window.second.cut) captionsToRead_.insert(window.first);
    longestCaption_ = characters;
}

std::vector<std::pair<uint32_t, std::string>> X11WindowList::TopLevels() {
    Refresh(true);
    std::vector<std::pair<uint32_t, std::string>> view;
    for (const auto& window : topLevels_) view.emplace_back(window.first, window.second.caption);
    std::sort(view.begin(), view.end());
    return view;
}

void X11WindowList::ProcessEvents() { TakeEvents(true); }

void X11WindowList::TakeEvents(bool fromServer) {
    // Events may also wait in the queue without a read: taken in by the
    // wait for a reply.
    if (fromServer) lastRead_ = std::chrono::steady_clock::now();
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
        if (IsRoot(e.window)) {
            if (e.atom == atoms_.netClientList || e.atom == atoms_.netSupportingWmCheck) topLevelsStale_ = true;
        } else if (e.atom == atoms_.netWmName || e.atom == XCB_ATOM_WM_NAME) {
            if (topLevels_.count(e.window)) captionsToRead_.insert(e.window);
        } else if (e.atom == atoms_.wmState) {
            for (const Screen& screen : screens_)
                if (!screen.fromClientList) topLevelsStale_ = true;
        }
        break;
    }
    case XCB_CREATE_NOTIFY:
    case XCB_REPARENT_NOTIFY:
        topLevelsStale_ = true;
        break;
    case XCB_DESTROY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        // Out of the view at once: its id may come back as a new window,
        // which needs a selection of its own.
        Forget(e.window);
        for (Screen& screen : screens_)
            if (screen.managerCheck == e.window) screen.managerCheck = 0;
        topLevelsStale_ = true;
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
    auto found = topLevels_.find(window);
    if (found == topLevels_.end()) return;
    SetCaption(found->second, {}, true);  // its keys counted no more
    topLevels_.erase(found);
}

void X11WindowList::Refresh(bool fromServer) {
    TakeEvents(fromServer);
    if (ConnectionLost()) {
        topLevels_.clear();
        captionsToRead_.clear();
        keyCounts_.clear();
        return;
    }
    if (topLevelsStale_) RebuildTopLevels();
    if (captionsToRead_.empty()) return;  // a quiet desktop: the view stands
    const std::vector<xcb_window_t> windows(captionsToRead_.begin(), captionsToRead_.end());
    captionsToRead_.clear();
    FetchCaptions(windows);
}

void X11WindowList::RebuildTopLevels() {
    // Cleared first: events that arrive while the requests below run mark
    // it again, and the next lookup looks once more.
    topLevelsStale_ = false;
    for (Screen& screen : screens_) {
        Add(ClientListOfManager(screen));
        // Beside the manager's list, the windows that it does not list:
        // withdrawn clients and override-redirect windows are children of
        // the root, where its frames stand too (with no caption of their
        // own). With no manager's list, the clients found below the root's
        // children.
        std::vector<xcb_window_t> others = RootChildren(screen.root);
        Add(screen.fromClientList ? others : ClientsOfRootChildren(others));
    }
    // A top-level stays one until it is destroyed (a manager that takes a
    // client into its frame, or lets go of it as it restarts, leaves it
    // for a moment neither a child of the root nor in its list); only a
    // manager's check window, found before its manager was, leaves now.
    for (const Screen& screen : screens_)
        if (screen.managerCheck) Forget(screen.managerCheck);
}

void X11WindowList::Add(const std::vector<xcb_window_t>& windows) {
    for (xcb_window_t window : windows) {
        if (IsManagerCheck(window) || !topLevels_.emplace(window, TopLevel{}).second) continue;
        // Selected before its caption is asked for, so that a change after
        // the answer comes as an event.
        Select(window, kTopLevelMask);
        captionsToRead_.insert(window);
    }
}

std::vector<xcb_window_t> X11WindowList::ClientListOfManager(Screen& screen) {
    screen.fromClientList = false;
    const xcb_window_t root = screen.root;
    auto check = xcb_get_property(connection_, 0, root, atoms_.netSupportingWmCheck, XCB_ATOM_WINDOW, 0, 1);
    auto list = xcb_get_property(connection_, 0, root, atoms_.netClientList, XCB_ATOM_WINDOW, 0, UINT32_MAX / 4);
    auto checkReply = PropertyReply(connection_, check);
    auto listReply = PropertyReply(connection_, list);

    // A manager that has gone leaves its properties behind; only a check
    // window that still exists and names itself proves it is there. The
    // id of one that has gone may come back as another client's window,
    // which is no check window: it is recorded only once it names itself.
    const xcb_window_t manager = WindowValue(checkReply.get());
    if (manager == 0) {
        screen.managerCheck = 0;
        return {};
    }
    // Told when it goes from now on, with the mask of a top-level, which
    // it may be instead.
    if (manager != screen.managerCheck) Select(manager, kTopLevelMask);
    auto selfCheck = PropertyReply(
        connection_, xcb_get_property(connection_, 0, manager, atoms_.netSupportingWmCheck, XCB_ATOM_WINDOW, 0, 1));
    screen.managerCheck = WindowValue(selfCheck.get()) == manager ? manager : 0;
    if (screen.managerCheck == 0) return {};
    if (!listReply || listReply->type != XCB_ATOM_WINDOW || listReply->format != 32) return {};

    screen.fromClientList = true;
    const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(listReply.get()));
    return std::vector<xcb_window_t>(first, first + xcb_get_property_value_length(listReply.get()) / 4);
}

std::vector<xcb_window_t> X11WindowList::RootChildren(xcb_window_t root) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr));
    if (!tree) return {};
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(first, first + xcb_query_tree_children_length(tree.get()));
}

std::vector<xcb_window_t> X11WindowList::ClientsOfRootChildren(const std::vector<xcb_window_t>& children) {
    const size_t childCount = children.size();

    // Breadth first, one level at a time, each level's requests sent
    // together: whether a window has WM_STATE, and its children.
    struct Node {
        xcb_window_t window;
        size_t owner;  // index of the child of the root it lies under
        int depth;
    };
    std::vector<std::vector<xcb_window_t>> clients(childCount);
    std::vector<Node> level;
    for (size_t i = 0; i < childCount; ++i) level.push_back({children[i], i, 0});

    while (!level.empty()) {
        std::vector<xcb_get_property_cookie_t> states;
        std::vector<xcb_query_tree_cookie_t> subtrees;
        for (const Node& node : level) {
            // Told when WM_STATE arrives later, as a manager sets it only
            // after it has reparented the client; and when it is destroyed,
            // as any window that makes it into the view must be.
            Select(node.window, kTopLevelMask);
            states.push_back(xcb_get_property(connection_, 0, node.window, atoms_.wmState,
                                              XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
            if (node.depth < kMaxClientDepth) subtrees.push_back(xcb_query_tree(connection_, node.window));
            else subtrees.push_back(xcb_query_tree_cookie_t{});
        }
        std::vector<Node> next;
        for (size_t k = 0; k < level.size(); ++k) {
            const Node& node = level[k];
            auto state = PropertyReply(connection_, states[k]);
            const bool isClient = state && state->type != XCB_ATOM_NONE;
            const bool hasSubtree = node.depth < kMaxClientDepth;
            if (isClient) {
                clients[node.owner].push_back(node.window);
                if (hasSubtree) xcb_discard_reply(connection_, subtrees[k].sequence);
                continue;
            }
            if (!hasSubtree) continue;
            Reply<xcb_query_tree_reply_t> below(xcb_query_tree_reply(connection_, subtrees[k], nullptr));
            if (!below) continue;
            const xcb_window_t* grandchildren = xcb_query_tree_children(below.get());
            const int count = xcb_query_tree_children_length(below.get());
            for (int g = 0; g < count; ++g) next.push_back({grandchildren[g], node.owner, node.depth + 1});
        }
        level = std::move(next);
    }

    std::vector<xcb_window_t> windows;
    for (size_t i = 0; i < childCount; ++i) {
        if (clients[i].empty()) windows.push_back(children[i]);
        else windows.insert(windows.end(), clients[i].begin(), clients[i].end());
    }
    return windows;
}

void X11WindowList::FetchCaptions(const std::vector<xcb_window_t>& windows) {
    // Enough bytes for one character more than the longest caption, as a
    // character of UTF-8 or Latin-1 takes at most 4 bytes: what is cut off
    // past that cannot change whether the caption matches.
    const uint32_t units = static_cast<uint32_t>(std::min<size_t>(longestCaption_ + 1, UINT32_MAX / 4));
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
        TopLevel& window = topLevels_.at(windows[i]);
        if (hasNetName)
            SetCaption(window, {Bytes(netName.get())}, netName->bytes_after == 0);
        else if (name->type != XCB_ATOM_NONE && name->format == 8)
            SetCaption(window, WmNameReadings(display_, name->type, atoms_.utf8String, Bytes(name.get())),
                       name->bytes_after == 0);
        else
            SetCaption(window, {std::string()}, true);
    }
}

void X11WindowList::SetCaption(TopLevel& window, const std::vector<std::string>& readings, bool whole) {
    for (const std::string& key : window.keys) {
        auto counted = keyCounts_.find(key);
        if (--counted->second == 0) keyCounts_.erase(counted);
    }
    window.keys.clear();
    // What was read of a caption that is not whole is already longer than
    // the longest caption (of another encoding: longer than 256 KiB).
    window.cut = !whole;
    for (const std::string& reading : readings) {
        if (!whole || CharacterCount(reading) > longestCaption_) {
            window.cut = true;
            continue;
        }
        std::string key = CaptionKey(reading);
        if (std::find(window.keys.begin(), window.keys.end(), key) != window.keys.end()) continue;
        ++keyCounts_[key];
        window.keys.push_back(std::move(key));
    }
    window.caption.clear();
    if (!readings.empty())
        window.caption = readings[0].substr(0, LengthOfFirstCharacters(readings[0], longestCaption_ + 1));
}
