#pragma once
// Form1 on Linux: an FLTK window on X11 (an XWayland window on a Wayland
// desktop), with its rows, boxes, Timer1, the event loop, the close
// signals (SIGTERM, SIGINT, SIGHUP) and the end of the program when the X
// server takes the window or goes away. The rows are in x11_list_rows.cpp.
#include <functional>
#include <memory>
#include <string>

#include "host/form_window.h"
#include "host/list_rows.h"

class FltkForm;
class Fl_Widget;

class X11FormWindow : public FormWindow, public ListRows {
public:
    // Connects FLTK to the X display (empty: $DISPLAY). Throws HostError
    // when there is no usable display.
    explicit X11FormWindow(const std::string& displayName);
    ~X11FormWindow() override;

    // Whether the X server still answers (asked when a connection is
    // lost, to say which of the two ways it was lost).
    void SetServerCheck(std::function<bool()> serverAnswers) { serverAnswers_ = std::move(serverAnswers); }
    // Runs at each tick of Timer1, before the cycle.
    void SetBeforeTick(std::function<void()> beforeTick) { beforeTick_ = std::move(beforeTick); }
    // A notice shown beside Form1 when it is shown (notice_window.h).
    void SetNotice(std::string title, std::string text);
    // The X server took the window or went away: says which on stderr,
    // logs "Stopped" through the close, and ends with a failure status.
    [[noreturn]] void EndOnLostConnection();
    // The descriptors whose news end a wait: FLTK's connection and the
    // close signals.
    int ConnectionFd() const;
    int CloseSignalFd() const { return signalFd_; }

    // For tests that look inside the window.
    FltkForm& Form() { return *form_; }
    bool FormCreated() const { return form_ != nullptr; }

    // FormWindow
    void CreateForm(WindowEvents& events) override;
    void ShowForm() override;
    void HideForm() override;
    void RunEventLoop() override;
    void StopEventLoop() override;
    void PumpEvents() override;
    void SetTimerInterval(int milliseconds) override;
    void ShowMessageBox(const std::string& prompt, int style, const std::string& title) override;
    [[noreturn]] void EndProgram() override;

    // ListRows (x11_list_rows.cpp)
    void ClearRows() override;
    void AppendRow(const std::string& text) override;
    void SetRowText(int16_t row, const std::string& text) override;
    void Redraw() override;

private:
    static void OnClose(Fl_Widget*, void* window);
    static void OnTimer1(void* window);
    static void OnCloseSignal(int fd, void* window);

    std::unique_ptr<FltkForm> form_;
    WindowEvents* events_ = nullptr;
    std::function<bool()> serverAnswers_;
    std::function<void()> beforeTick_;
    std::string noticeTitle_, noticeText_;
    int signalFd_ = -1;      // close requests by signal (close_signals.h)
    int timerInterval_ = 0;  // ms; 0 while Timer1 is stopped
    bool closed_ = false;    // the close has ended the event loop
    bool boxOpen_ = false;   // a box is shown: every box is followed by the end
    int endStatus_ = 0;      // of EndProgram
};
