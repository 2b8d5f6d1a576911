#pragma once
// The life of the program, the same on every host (the scripted desktop of
// the tests included). The host supplies the primitives (host.h); the
// order and the rules are here:
//
// - Start: Form1 is created hidden, with Timer1 counting from then; the
//   load is delivered; the window is shown only when the load has returned.
// - Close (the user, or a signal): the unload is delivered; when it is not
//   cancelled, the window is hidden, the terminate is delivered and the
//   event loop ends.
// - Any exception that leaves a handler or the event loop (HostError,
//   std::bad_alloc, any other) is shown as "Error <n> : <description>" in a
//   box titled "Tolvane" with the error icon, and then the program ends.
// - A tick of Timer1 that falls due while a tick handler runs (inside its
//   PumpEvents) is held, and delivered once when that handler has returned.
//   A cycle therefore never runs inside a cycle.
// - No tick is delivered while a message box is open; a tick that falls due
//   under it is dropped (every box is followed by the end of the program).
#include <cstdint>
#include <exception>
#include <string>

#include "host/host.h"
#include "runtime/text_files.h"

// The events of Form1, as the runtime delivers them.
class FormEvents {
public:
    virtual ~FormEvents() = default;
    virtual void OnLoad() = 0;
    virtual void OnUnload(int16_t& cancel) = 0;
    virtual void OnTerminate() = 0;
    virtual void OnTick() = 0;
};

// Made by each program's main over its platform's roles, and handed to
// the form's handlers; the platform knows it only as the WindowEvents its
// window delivers to.
class Runtime : public WindowEvents {
public:
    Runtime(Host& host, LoneLineFeed loneLineFeed) : host_(host), files_(host.files, loneLineFeed) {}
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The whole life: Start, then the event loop until the close. Returns
    // the process's exit code: 1 when Form1 cannot be created, else 0
    // (though a normal run ends inside the unload handler instead).
    int Run(FormEvents& form);
    // The start alone, for tests that look at the window before the loop.
    // False when Form1 could not be created (the error has been shown).
    bool Start(FormEvents& form);

    // --- Events, as the window receives them (WindowEvents) -------------
    void Tick() override;
    void Close() override;

    // --- What the program's steps use ----------------------------------
    Host& Platform() { return host_; }
    TextFiles& Files() { return files_; }
    // The host's box; an empty title shows the application title "Tolvane".
    void ShowMessage(const std::string& prompt, int style, const std::string& title = "");
    bool MessageBoxOpen() const { return messageBoxOpen_; }

    // Shows the exception being handled as an error that no handler caught,
    // and ends the program (FormWindow::EndProgram, which does not return).
    // Only inside a catch block.
    [[noreturn]] void EndWithUncaughtError() override;

private:
    template <typename Step>
    void Deliver(Step step);
    void ShowUncaughtError();

    Host& host_;
    TextFiles files_;
    FormEvents* form_ = nullptr;
    bool messageBoxOpen_ = false;
    bool tickRunning_ = false;
    bool tickHeld_ = false;
};

// The text of the box for an exception that no handler caught.
std::string UncaughtErrorPrompt(std::exception_ptr error);
