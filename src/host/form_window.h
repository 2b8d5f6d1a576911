#pragma once
// The form's window: Form1 with its list, label and timer, its boxes, and
// the event loop that delivers the window's events. Abstract because there
// are three of them (Win32, X11/FLTK, and the scripted desktop of the
// tests). Every operation runs on the one user-interface thread; a failing
// one throws HostError (host_error.h).
#include <string>

// What the window's events go to: the runtime (runtime/runtime.h), which
// holds the rules of the program's life.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    virtual void Tick() = 0;   // Timer1 fell due
    virtual void Close() = 0;  // the user, a signal or the session asks the window to close
    // An exception that no handler caught, while the window's events were
    // handled: shown, and the program ends. Only inside a catch block.
    [[noreturn]] virtual void EndWithUncaughtError() = 0;
};

class FormWindow {
public:
    virtual ~FormWindow() = default;
    // Creates Form1 hidden, with List1, Label1 and Timer1, which counts
    // from now at layout::kTimer1Interval; its events go to `events`.
    virtual void CreateForm(WindowEvents& events) = 0;
    virtual void ShowForm() = 0;
    virtual void HideForm() = 0;
    // Delivers events until StopEventLoop, then returns.
    virtual void RunEventLoop() = 0;
    virtual void StopEventLoop() = 0;
    // Delivers the events already waiting (painting, input, a close), then
    // returns. Handlers may run inside it, the unload handler included.
    virtual void PumpEvents() = 0;
    // Timer1's period; 0 stops it and no tick is delivered afterwards.
    virtual void SetTimerInterval(int milliseconds) = 0;

    // Modal box with an OK button and `title`; returns when dismissed.
    // Styles: kStyleOk, kStyleError (error icon). Shown through
    // Runtime::ShowMessage, which keeps ticks away while it is open.
    virtual void ShowMessageBox(const std::string& prompt, int style, const std::string& title) = 0;

    // Ends the process at once: open files are closed, no further event is
    // delivered, no unload or terminate handler runs. (The scripted desktop
    // throws ProgramEnded instead.)
    [[noreturn]] virtual void EndProgram() = 0;

    static constexpr int kStyleOk = 0;
    static constexpr int kStyleError = 16;
};

// What EndProgram throws on a host that cannot end the process (the
// scripted desktop of the tests); the runtime lets it pass.
struct ProgramEnded {};
