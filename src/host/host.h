#pragma once
// What Tolvane needs of its platform, and nothing more.
//
// Abstract because there are three of them: the Win32 host, the X11/FLTK
// host, and the scripted desktop that the unit tests drive. This header
// names no platform type. All text crossing it is UTF-8 bytes; each host
// converts only where its platform wants something else (the Windows host
// to UTF-16, and to the system's code page for what its files hold).
//
// Every operation runs on the one user-interface thread. A failing
// operation throws HostError (host_error.h).
//
// A host holds no rules of the program: the start order, the close, the
// delivery of events and the end after an error that no handler caught are
// the runtime's (runtime/runtime.h), which every host runs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/file_opener.h"
#include "host/host_error.h"
#include "host/started_program.h"
#include "host/window_presence.h"

class Runtime;

struct LocalTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
};

// The events of Form1, as the runtime delivers them (see runtime.h).
class FormEvents {
public:
    virtual ~FormEvents() = default;
    virtual void OnLoad() = 0;
    virtual void OnUnload(int16_t& cancel) = 0;
    virtual void OnTerminate() = 0;
    virtual void OnTick() = 0;
};

// What EndProgram throws on a host that cannot end the process (the
// scripted desktop of the tests); the runtime lets it pass.
struct ProgramEnded {};

class Host : public FileOpener {
public:
    // The runtime that runs on this host: the program's text files, its
    // boxes and the delivery of its events.
    virtual Runtime& Program() = 0;

    // --- Form1 ---------------------------------------------------------
    // Creates Form1 hidden, with List1, Label1 and Timer1, which counts
    // from now at layout::kTimer1Interval.
    virtual void CreateForm() = 0;
    virtual void ShowForm() = 0;
    virtual void HideForm() = 0;
    // Delivers events (to Program()) until StopEventLoop, then returns.
    virtual void RunEventLoop() = 0;
    virtual void StopEventLoop() = 0;

    // --- The desktop ---------------------------------------------------
    // Whether a top-level window's whole caption equals `windowName`, case
    // ignored (text/caption_key.h). `className` is always null here. The
    // sources of windows answer as window_presence.h says and are combined
    // by CombinePresence; the cycle starts a program only on Absent. A
    // host may answer from views of the desktop that it keeps, rather than
    // ask its system each time:
    // - Present, from a view taken no earlier than the last PumpEvents or
    //   WaitForEvents (so a cycle may cost one look);
    // - Absent, only from a view that the system's change events have kept
    //   current since it was taken, else after looking again for this call.
    //   The polls of a wait (a lookup right after WaitForEvents) start
    //   nothing, so they may repeat the last real miss of the same title
    //   while no window event came since.
    virtual Presence FindWindowA(const char* className, const std::string& windowName) = 0;
    // Starts `commandLine` as a new process and returns at once, without
    // waiting for its window; what it returns tells whether and how that
    // process has ended. `showState` 4 opens it without taking the focus.
    // Throws HostError (naming the command line) when it cannot start.
    virtual std::unique_ptr<StartedProgram> StartProgram(const std::string& commandLine, int showState) = 0;

    // --- Events --------------------------------------------------------
    // Delivers the events already waiting (painting, input, a close), then
    // returns. Handlers may run inside it, the unload handler included.
    virtual void PumpEvents() = 0;
    // Blocks until an event for our window is waiting, the process of a
    // StartedProgram still held ends, or `milliseconds` have passed.
    // Used between the polls of a wait so that it never spins.
    virtual void WaitForEvents(int milliseconds) = 0;
    // Timer1's period; 0 stops it and no tick is delivered afterwards.
    virtual void SetTimerInterval(int milliseconds) = 0;

    // Modal box with an OK button and `title`; returns when dismissed.
    // Styles: 0 plain, 16 error icon. Shown through Runtime::ShowMessage,
    // which keeps ticks away while it is open.
    virtual void ShowMessageBox(const std::string& prompt, int style, const std::string& title) = 0;

    // Ends the process at once: open files are closed, no further event is
    // delivered, no unload or terminate handler runs. (The scripted desktop
    // throws ProgramEnded instead.)
    [[noreturn]] virtual void EndProgram() = 0;

    // --- Files and clock -----------------------------------------------
    // Directory of the running executable, without a trailing separator.
    virtual std::string AppDirectory() = 0;
    // What joins AppDirectory and a file name: "\" on Windows, "/" on Linux.
    virtual std::string PathSeparator() = 0;
    virtual LocalTime CurrentTime() = 0;
    // OpenFile (file_opener.h): the text files of the runtime are built on it.

    // --- List1 ---------------------------------------------------------
    virtual void ClearRows() = 0;
    virtual void AppendRow(const std::string& text) = 0;
    virtual void SetRowText(int16_t row, const std::string& text) = 0;
    virtual void Redraw() = 0;

    static constexpr int kStyleOk = 0;
    static constexpr int kStyleError = 16;
    static constexpr int kShowNoActivate = 4;
};
