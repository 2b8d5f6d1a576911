#include "platform/wayland/wayland_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/wayland/toplevel_lists.h"
#include "platform/wayland/wayland_desktop.h"

namespace {

// The most reads of one ProcessEvents (libwayland reads 4 KiB at a time):
// about what a compositor's socket buffer holds, so that a call empties
// it, and yet returns while a compositor sends faster than this reads.
constexpr int kMostReadsAtOnce = 64;

// The answers of the start: the globals, the list's windows, their details.
constexpr int kAnswersOfTheStart = 3;

// A stream socket connected to the compositor's, or -1 with errno set. A
// local connect never waits: it succeeds, or fails (EAGAIN when the
// compositor has not taken the connections waiting already).
int ConnectSocket(const std::string& display) {
    std::string path = display;
    if (path.empty() || path[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) {
            errno = ENOENT;
            return -1;
        }
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// libwayland's own log says again what Tolvane's own line says (a
// protocol error): no second line for one failure.
void SayNothing(const char*, va_list) {}

}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::Connect(const std::string& display, ToplevelView& view,
                                                              std::string& problem) {
    wl_log_set_handler_client(SayNothing);
    const int fd = ConnectSocket(display);
    wl_display* connection = fd >= 0 ? wl_display_connect_to_fd(fd) : nullptr;  // which owns fd from now on
    if (!connection) {
        problem = std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<WaylandConnection>(new WaylandConnection(connection, view));
}

WaylandConnection::WaylandConnection(wl_display* display, ToplevelView& view) : display_(display), view_(view) {
    static const wl_registry_listener kListener = {OnGlobal, OnGlobalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kListener, this);
    AskForAnswer();
}

WaylandConnection::~WaylandConnection() {
    if (answer_) wl_callback_destroy(answer_);
    list_.reset();
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

int WaylandConnection::Fd() const { return wl_display_get_fd(display_); }

void WaylandConnection::OnGlobal(void* data, wl_registry*, uint32_t name, const char* interface,
                                 uint32_t version) {
    auto& self = *static_cast<WaylandConnection*>(data);
    self.interfaces_.push_back(interface);
    self.globals_.push_back({name, version});
}

void WaylandConnection::OnGlobalRemove(void*, wl_registry*, uint32_t) {}

// A sync request: the compositor answers it once it has sent everything
// that the requests before it caused.
void WaylandConnection::AskForAnswer() {
    static const wl_callback_listener kListener = {[](void* data, wl_callback* callback, uint32_t) {
        auto& self = *static_cast<WaylandConnection*>(data);
        wl_callback_destroy(callback);
        self.answer_ = nullptr;
        self.OnAnswer();
    }};
    answer_ = wl_display_sync(display_);
    wl_callback_add_listener(answer_, &kListener, this);
}

void WaylandConnection::OnAnswer() {
    if (stage_ != Stage::Starting) return;
    if (++answers_ == kAnswersOfTheStart) {
        stage_ = Stage::Current;
        return;
    }
    if (answers_ == 1) {
        const ToplevelProtocol protocol = ChooseToplevelProtocol(interfaces_);
        if (protocol == ToplevelProtocol::None) {
            noWindowList_ = true;
            return Fail("reading its globals", "it offers no window list");
        }
        for (size_t k = 0; k < interfaces_.size() && !list_; ++k) {
            if (interfaces_[k] == InterfaceName(protocol))
                list_ = ToplevelList::Bind(protocol, registry_, globals_[k].name, globals_[k].version, view_);
        }
    }
    AskForAnswer();
}

void WaylandConnection::ProcessEvents() { ReadEvents(0); }

void WaylandConnection::WaitUntilStarted(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    int answered = answers_;
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (stage_ == Stage::Starting) {
        if (answers_ != answered) {
            answered = answers_;
            deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return;
        ReadEvents(static_cast<int>(left));
    }
}

// Sends what is queued, reads what arrives within the timeout and what
// follows it at once, and dispatches it all, in the way that leaves
// libwayland's own queue empty.
void WaylandConnection::ReadEvents(int timeoutMilliseconds) {
    for (int reads = 0; reads < kMostReadsAtOnce && stage_ != Stage::Failed; ++reads) {
        while (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0) return FailFromDisplay("handling its events");
        }
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display_);
            return FailFromDisplay("sending requests");
        }
        pollfd ready = {Fd(), POLLIN, 0};
        if (poll(&ready, 1, reads == 0 ? timeoutMilliseconds : 0) <= 0) {
            wl_display_cancel_read(display_);
            break;
        }
        if (wl_display_read_events(display_) < 0) return FailFromDisplay("reading its events");
        if (wl_display_dispatch_pending(display_) < 0) return FailFromDisplay("handling its events");
    }
    if (stage_ == Stage::Failed) return;
    // Requests that the events caused (handles destroyed, windows asked for).
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) return FailFromDisplay("sending requests");
    if (list_ && list_->Finished()) Fail("following its window list", "the compositor finished the list");
}

void WaylandConnection::FailFromDisplay(const char* doing) {
    const int error = wl_display_get_error(display_);
    std::string what = std::strerror(error ? error : errno);
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        const uint32_t code = wl_display_get_protocol_error(display_, &interface, nullptr);
        if (interface) what += std::string(" (") + interface->name + " error " + std::to_string(code) + ")";
    }
    Fail(doing, what);
}

void WaylandConnection::Fail(const char* doing, const std::string& what) {
    if (stage_ == Stage::Failed) return;
    stage_ = Stage::Failed;
    failure_ = std::string("while ") + doing + ": " + what;
}
