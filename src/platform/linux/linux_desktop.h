#pragma once
// The desktop on Linux: the sources of windows that the composition puts
// together (the X11 view, and on a Wayland desktop the compositor's list),
// asked in turn and combined by CombinePresence, and the quiet wait that
// wakes on any of their news, on Form1's own events, on the end of a
// started program and on a close signal.
//
// FLTK's loop reads each source's events as they arrive, so the views
// keep up while nobody asks; a source whose descriptor changes (a list
// that connects again) is watched anew.
#include <functional>
#include <vector>

#include "host/desktop.h"
#include "host/window_source.h"

class LinuxDesktop : public Desktop {
public:
    // `alsoWakeOn`: descriptors besides the sources' that end a wait.
    // `afterEvents` runs whenever a source has read events or answered (the
    // composition ends the program there when the X server has gone).
    LinuxDesktop(std::vector<WindowSource*> sources, std::vector<int> alsoWakeOn,
                 std::function<void()> afterEvents);
    ~LinuxDesktop() override;
    LinuxDesktop(const LinuxDesktop&) = delete;
    LinuxDesktop& operator=(const LinuxDesktop&) = delete;

    Presence FindWindowA(const char* className, const std::string& windowName) override;
    void WaitForEvents(int milliseconds) override;
    void SetLongestCaption(size_t characters) override;

    // Once a tick: the sources that have lost their desktop connect again.
    void ReconnectLostSources();

private:
    struct Watched {
        WindowSource* source;
        int fd = -1;  // as registered with FLTK
    };
    static void OnSourceEvents(int fd, void* desktop);
    void WatchSources();

    std::vector<Watched> sources_;
    std::vector<int> alsoWakeOn_;
    std::function<void()> afterEvents_;
};
