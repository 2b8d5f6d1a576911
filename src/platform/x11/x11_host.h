#pragma once
// The Linux host: Form1 as an FLTK window on X11, the window lookup over
// a connection of its own (X11WindowList) and, on a Wayland desktop, the
// compositor's toplevel list beside it (WaylandWindowList) or, on GNOME,
// whose compositor has none, the list of Tolvane's GNOME Shell extension
// (GnomeWindowList), programs started with posix_spawn after the program
// lookup, plain POSIX files and the local clock.
#include <memory>
#include <string>

#include "host/host.h"
#include "runtime/runtime.h"

class FormWindow;
class Fl_Widget;
class X11WindowList;
class WaylandWindowList;
class GnomeWindowList;

class X11Host : public Host {
public:
    // Connects to the X display (null: $DISPLAY). Throws HostError when
    // there is no usable display.
    explicit X11Host(const char* displayName = nullptr);
    ~X11Host() override;

    // For tests that look inside the window.
    FormWindow& Form() { return *form_; }
    bool FormCreated() const { return form_ != nullptr; }

    // Host
    Runtime& Program() override { return program_; }
    void CreateForm() override;
    void ShowForm() override;
    void HideForm() override;
    void RunEventLoop() override;
    void StopEventLoop() override;
    void ShowMessageBox(const std::string& prompt, int style, const std::string& title) override;
    Presence FindWindowA(const char* className, const std::string& windowName) override;
    std::unique_ptr<StartedProgram> StartProgram(const std::string& commandLine, int showState) override;
    void PumpEvents() override;
    void WaitForEvents(int milliseconds) override;
    void SetTimerInterval(int milliseconds) override;
    [[noreturn]] void EndProgram() override;
    std::string AppDirectory() override;
    std::string PathSeparator() override;
    LocalTime CurrentTime() override;
    std::unique_ptr<RawFile> OpenFile(const std::string& path, OpenMode mode) override;
    void ClearRows() override;
    void AppendRow(const std::string& text) override;
    void SetRowText(int16_t row, const std::string& text) override;
    void Redraw() override;

private:
    static void OnClose(Fl_Widget*, void* host);
    static void OnTimer1(void* host);
    static void OnWindowListEvents(int fd, void* host);
    static void OnCloseSignal(int fd, void* host);
    static void OnWaylandEvents(int fd, void* host);
    static void OnGnomeEvents(int fd, void* host);
    void CheckConnection();
    // The X server took the window or went away: says which on stderr,
    // logs "Stopped" through the close, and ends with a failure status.
    [[noreturn]] void EndOnLostConnection();

    std::unique_ptr<X11WindowList> windows_;
    std::unique_ptr<WaylandWindowList> wayland_;  // null without a Wayland list
    std::unique_ptr<GnomeWindowList> gnome_;      // null but on GNOME's Wayland session
    std::string waylandNotice_;  // shown beside Form1 where the desktop offers no list
    std::unique_ptr<FormWindow> form_;
    // Linux text files end a line at a LF alone too.
    Runtime program_{*this, LoneLineFeed::EndsLine};
    int signalFd_ = -1;      // close requests by signal (close_signals.h)
    int timerInterval_ = 0;  // ms; 0 while Timer1 is stopped
    bool closed_ = false;    // the close has ended the event loop
    int endStatus_ = 0;      // of EndProgram
};
