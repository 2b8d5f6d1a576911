#include "platform/wayland/wayland_window_list.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_desktop.h"
#include "platform/linux/system_error.h"
#include "platform/linux/say.h"

namespace {

// How long the start waits for each answer of the compositor.
constexpr int kAnswerTimeoutMilliseconds = 3000;

const char* const kCannotWait = "Cannot wait for the Wayland compositor's window list";

}  // namespace

WaylandWindowList::Opened WaylandWindowList::Open(const std::string& display) {
    const std::string compositor = "the Wayland compositor at WAYLAND_DISPLAY=" + display;
    Opened opened;
    std::unique_ptr<WaylandWindowList> list(new WaylandWindowList(display));
    std::string problem;
    std::unique_ptr<WaylandConnection> connection = WaylandConnection::Connect(display, list->view_, problem);
    if (!connection) {
        opened.problem = "cannot connect to " + compositor + ": " + problem + "; Tolvane watches X11 windows only";
        return opened;
    }
    connection->WaitUntilStarted(kAnswerTimeoutMilliseconds);
    switch (connection->CurrentStage()) {
        case WaylandConnection::Stage::Starting:
            opened.problem = compositor + " does not answer; Tolvane watches X11 windows only";
            return opened;
        case WaylandConnection::Stage::Failed:
            opened.noWindowList = connection->NoWindowList();
            if (opened.noWindowList) opened.desktop = NameDesktop(connection->Interfaces());
            opened.problem = opened.noWindowList ? NoWindowListNotice(opened.desktop)
                                                 : "lost the connection to " + compositor + " " +
                                                       connection->Failure() + "; Tolvane watches X11 windows only";
            return opened;
        case WaylandConnection::Stage::Current: break;
    }
    list->Watch(std::move(connection));
    list->FollowTheConnection();
    opened.list = std::move(list);
    return opened;
}

WaylandWindowList::Opened WaylandWindowList::OpenFromEnvironment() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    // An empty value counts as unset: the result has a null list and no problem.
    if (!display || !*display) return {};
    Opened opened = Open(display);
    if (!opened.problem.empty()) Say(opened.problem);
    return opened;
}

WaylandWindowList::WaylandWindowList(std::string display)
    : displayName_(std::move(display)), readyFd_(epoll_create1(EPOLL_CLOEXEC)) {
    if (readyFd_ < 0) throw SetupCallError(kCannotWait, "epoll_create1", errno);
}

WaylandWindowList::~WaylandWindowList() {
    Drop();
    close(readyFd_);
}

void WaylandWindowList::Watch(std::unique_ptr<WaylandConnection> connection) {
    epoll_event ready = {};
    ready.events = EPOLLIN;
    if (epoll_ctl(readyFd_, EPOLL_CTL_ADD, connection->Fd(), &ready) != 0)
        throw SetupCallError(kCannotWait, "epoll_ctl(EPOLL_CTL_ADD)", errno);
    connection_ = std::move(connection);
}

void WaylandWindowList::Drop() {
    if (!connection_) return;
    // Cannot fail for a socket in the set; closing it, next, takes it out too.
    epoll_ctl(readyFd_, EPOLL_CTL_DEL, connection_->Fd(), nullptr);
    connection_.reset();
}

// A title found answers from what the loop has read; a miss reads first.
Presence WaylandWindowList::Find(const std::string& title) {
    view_.Flush();
    const Presence answer = index_.Find(title);
    if (answer == Presence::Present) return answer;
    ProcessEvents();
    view_.Flush();
    return index_.Find(title);
}

void WaylandWindowList::SetLongestCaption(size_t characters) { index_.SetLongestCaption(characters); }

void WaylandWindowList::ProcessEvents() {
    if (!connection_) return;
    connection_->ProcessEvents();
    FollowTheConnection();
}

void WaylandWindowList::ReconnectIfLost() {
    if (!Lost()) return;
    LoseTheConnection();  // an attempt still under way
    std::string problem;
    std::unique_ptr<WaylandConnection> connection = WaylandConnection::Connect(displayName_, view_, problem);
    if (!connection) return;
    Watch(std::move(connection));
    ProcessEvents();  // sends its first requests: the answers wake the loop
}

// What the connection's stage means for the list: followed once current;
// once failed, gone, and the list lost.
void WaylandWindowList::FollowTheConnection() {
    const std::string compositor = "the Wayland compositor at WAYLAND_DISPLAY=" + displayName_;
    switch (connection_->CurrentStage()) {
        case WaylandConnection::Stage::Starting: return;
        case WaylandConnection::Stage::Current:
            if (index_.Freshness() == CaptionIndex::State::Current) return;
            if (Lost()) Say(compositor + " is back; Tolvane follows its window list again");
            view_.Flush();
            index_.Back();
            return;
        case WaylandConnection::Stage::Failed: {
            const bool wasFollowing = index_.Freshness() == CaptionIndex::State::Current;
            const std::string failure = connection_->Failure();
            LoseTheConnection();
            if (wasFollowing)
                Say("lost the connection to " + compositor + " " + failure +
                    "; the windows it showed count as present until it returns");
            return;
        }
    }
}

// The connection goes before what its list fed; the index keeps what it showed.
void WaylandWindowList::LoseTheConnection() {
    Drop();
    view_.Clear();
    index_.Lose();
}
