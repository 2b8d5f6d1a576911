#include "platform/wayland/wayland_window_list.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/wayland/toplevel_lists.h"

namespace {

// How long the start waits for the compositor to answer, each time.
constexpr int kAnswerTimeoutMilliseconds = 3000;

}  // namespace

WaylandWindowList::Opened WaylandWindowList::Open(const std::string& display) {
    Opened opened;
    wl_display* connection = wl_display_connect(display.c_str());
    if (!connection) {
        opened.problem = "cannot connect to the Wayland compositor at WAYLAND_DISPLAY=" + display + ": " +
                         std::strerror(errno) + "; Tolvane watches X11 windows only";
        return opened;
    }
    std::unique_ptr<WaylandWindowList> list(new WaylandWindowList(connection, display));

    // The globals, then the windows that the chosen list reports at once
    // (KDE's list needs one more turn to describe the windows it names).
    if (!list->RoundTrip(kAnswerTimeoutMilliseconds)) {
        opened.problem = "the Wayland compositor at WAYLAND_DISPLAY=" + display +
                         " does not answer; Tolvane watches X11 windows only";
        return opened;
    }
    std::vector<std::string> interfaces;
    for (const Global& global : list->globals_) interfaces.push_back(global.interface);
    list->protocol_ = ChooseToplevelProtocol(interfaces);
    if (list->protocol_ == ToplevelProtocol::None) {
        opened.desktop = NameDesktop(interfaces);
        opened.problem = NoWindowListNotice(opened.desktop);
        opened.noWindowList = true;
        return opened;
    }
    for (const Global& global : list->globals_) {
        if (global.interface != InterfaceName(list->protocol_)) continue;
        list->list_ = ToplevelList::Bind(list->protocol_, list->registry_, global.name, global.version, list->view_);
        break;
    }
    list->RoundTrip(kAnswerTimeoutMilliseconds) && list->RoundTrip(kAnswerTimeoutMilliseconds);
    opened.list = std::move(list);
    return opened;
}

WaylandWindowList::Opened WaylandWindowList::OpenFromEnvironment() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (!display || !*display) return {};
    Opened opened = Open(display);
    if (!opened.problem.empty()) {
        std::fprintf(stderr, "Tolvane: %s%s", opened.problem.c_str(), opened.problem.back() == '\n' ? "" : "\n");
        std::fflush(stderr);
    }
    return opened;
}

WaylandWindowList::WaylandWindowList(wl_display* display, std::string name)
    : display_(display), displayName_(std::move(name)) {
    static const wl_registry_listener kListener = {OnGlobal, OnGlobalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kListener, this);
}

WaylandWindowList::~WaylandWindowList() {
    list_.reset();
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

void WaylandWindowList::OnGlobal(void* data, wl_registry*, uint32_t name, const char* interface,
                                 uint32_t version) {
    static_cast<WaylandWindowList*>(data)->globals_.push_back({name, interface, version});
}

void WaylandWindowList::OnGlobalRemove(void*, wl_registry*, uint32_t) {}

Presence WaylandWindowList::Find(const std::string& title) {
    ProcessEvents();
    if (lost_) return Presence::Unknown;
    return view_.Find(title) != 0 ? Presence::Present : Presence::Absent;
}

std::vector<std::string> WaylandWindowList::Titles() {
    ProcessEvents();
    return view_.Titles();
}

int WaylandWindowList::Fd() const { return lost_ ? -1 : wl_display_get_fd(display_); }

void WaylandWindowList::ProcessEvents() { ReadEvents(0); }

// Sends what is queued, reads what arrives within the timeout and
// dispatches it all, in the way that leaves libwayland's own queue empty.
void WaylandWindowList::ReadEvents(int timeoutMilliseconds) {
    if (lost_) return;
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) return Lose("reading its events");
    }
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return Lose("sending requests");
    }
    pollfd ready = {wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&ready, 1, timeoutMilliseconds) > 0) {
        if (wl_display_read_events(display_) < 0) return Lose("reading its events");
    } else {
        wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) return Lose("handling its events");
    // Requests that the events caused (handles destroyed, windows asked for).
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) Lose("sending requests");
}

bool WaylandWindowList::RoundTrip(int timeoutMilliseconds) {
    bool answered = false;
    static const wl_callback_listener kListener = {
        [](void* data, wl_callback* callback, uint32_t) {
            *static_cast<bool*>(data) = true;
            wl_callback_destroy(callback);
        }};
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &kListener, &answered);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (!answered && !lost_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        ReadEvents(static_cast<int>(left.count()));
    }
    if (!answered) wl_callback_destroy(callback);  // no answer will come to `answered`
    return answered;
}

void WaylandWindowList::Lose(const char* what) {
    if (lost_) return;
    lost_ = true;
    const int error = wl_display_get_error(display_);
    std::fprintf(stderr, "Tolvane: lost the connection to the Wayland compositor at WAYLAND_DISPLAY=%s while %s: %s; "
                         "Tolvane watches X11 windows only\n",
                 displayName_.c_str(), what, std::strerror(error ? error : errno));
    std::fflush(stderr);
    view_.Clear();
}
