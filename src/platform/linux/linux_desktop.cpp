#include "platform/linux/linux_desktop.h"

#include <FL/Fl.H>
#include <poll.h>

#include <cerrno>

#include "platform/linux/child_exits.h"

LinuxDesktop::LinuxDesktop(std::vector<WindowSource*> sources, std::vector<int> alsoWakeOn,
                           std::function<void()> afterEvents)
    : alsoWakeOn_(std::move(alsoWakeOn)), afterEvents_(std::move(afterEvents)) {
    for (WindowSource* source : sources) sources_.push_back({source});
    WatchSources();
    // The loop reaps the children whose end the reaper's pipe tells.
    if (ChildEndsFd() >= 0) Fl::add_fd(ChildEndsFd(), FL_READ, [](int, void*) { ReapChildren(); }, nullptr);
}

LinuxDesktop::~LinuxDesktop() {
    for (const Watched& watched : sources_)
        if (watched.fd >= 0) Fl::remove_fd(watched.fd);
    if (ChildEndsFd() >= 0) Fl::remove_fd(ChildEndsFd());
}

void LinuxDesktop::WatchSources() {
    for (Watched& watched : sources_) {
        const int fd = watched.source->Fd();
        if (fd == watched.fd) continue;
        if (watched.fd >= 0) Fl::remove_fd(watched.fd);
        watched.fd = fd;
        if (fd >= 0) Fl::add_fd(fd, FL_READ, OnSourceEvents, this);
    }
}

void LinuxDesktop::OnSourceEvents(int fd, void* data) {
    LinuxDesktop& desktop = *static_cast<LinuxDesktop*>(data);
    for (const Watched& watched : desktop.sources_)
        if (watched.fd == fd) watched.source->ProcessEvents();
    if (desktop.afterEvents_) desktop.afterEvents_();
    desktop.WatchSources();
}

Presence LinuxDesktop::FindWindowA(const char*, const std::string& windowName) {
    Presence combined = Presence::Absent;
    for (const Watched& watched : sources_) {
        const Presence answer = watched.source->Find(windowName);
        if (afterEvents_) afterEvents_();
        combined = CombinePresence({combined, answer});
        if (combined == Presence::Present) break;
    }
    WatchSources();
    return combined;
}

void LinuxDesktop::ReconnectLostSources() {
    for (const Watched& watched : sources_) watched.source->ReconnectIfLost();
    WatchSources();
}

void LinuxDesktop::SetLongestCaption(size_t characters) {
    for (const Watched& watched : sources_) watched.source->SetLongestCaption(characters);
}

void LinuxDesktop::WaitForEvents(int milliseconds) {
    // Fl::ready() also looks at the descriptors that FLTK watches for us
    // (the sources', the close signals'); anything waiting, or a timer
    // due, ends the wait.
    if (Fl::ready()) return;
    // A child's end also ends it, through the reaper's pipe: emptied only
    // afterwards, so that an end after the caller last asked is never missed.
    std::vector<pollfd> fds;
    for (const Watched& watched : sources_) fds.push_back({watched.source->Fd(), POLLIN, 0});
    for (int fd : alsoWakeOn_) fds.push_back({fd, POLLIN, 0});
    fds.push_back({ChildEndsFd(), POLLIN, 0});
    // A descriptor of -1 is skipped. Every signal that Tolvane handles
    // writes to one of these pipes, so an interrupted poll goes on.
    while (poll(fds.data(), fds.size(), milliseconds) < 0 && errno == EINTR) {
    }
    ReapChildren();
}
