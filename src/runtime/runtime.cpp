/*
 * Drives the form through its life and shows an error that escapes it. Run calls Start, then the
 * window's event loop, during which the window calls back into Tick and Close. Once the form is
 * created, handlers and window steps go through Deliver, which ends the program on an uncaught
 * exception but lets ProgramEnded travel on to the caller. Start has to come first, since it sets
 * the form_ that Tick and Close use.
 */
#include "runtime/runtime.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

std::string UncaughtErrorPrompt(std::exception_ptr error) {
    int number = kErrorInternal;
    std::string description;
    try {
        std::rethrow_exception(error);
    } catch (const HostError& hostError) {
        number = hostError.number;
        description = hostError.description;
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so this catch has to precede that one; after it,
        // the number would stay kErrorInternal.
        number = kErrorOutOfMemory;
        description = "Out of memory";
    } catch (const std::exception& other) {
        description = std::string("Unexpected failure: ") + other.what();
    } catch (...) {
        description = "Unexpected failure: unknown error";
    }
    return "Error " + std::to_string(number) + " : " + description;
}

void Runtime::ShowUncaughtError() {
    ShowMessage(UncaughtErrorPrompt(std::current_exception()), FormWindow::kStyleError, "Tolvane");
}

void Runtime::EndWithUncaughtError() {
    ShowUncaughtError();
    host_.window.EndProgram();
    std::abort();  // not reached: EndProgram ends the process or throws
}

template <typename Step>
void Runtime::Deliver(Step step) {
    try {
        step();
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        EndWithUncaughtError();
    }
}

void Runtime::ShowMessage(const std::string& prompt, int style, const std::string& title) {
    messageBoxOpen_ = true;
    try {
        host_.window.ShowMessageBox(prompt, style, title.empty() ? "Tolvane" : title);
    } catch (...) {
        // Without this reset, a box that throws would leave Tick dropping every later tick.
        messageBoxOpen_ = false;
        throw;
    }
    messageBoxOpen_ = false;
}

bool Runtime::Start(FormEvents& form) {
    form_ = &form;
    try {
        host_.window.CreateForm(*this);
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        ShowUncaughtError();
        return false;
    }
    Deliver([this] { form_->OnLoad(); });
    Deliver([this] { host_.window.ShowForm(); });
    return true;
}

int Runtime::Run(FormEvents& form) {
    if (!Start(form)) return 1;
    Deliver([this] { host_.window.RunEventLoop(); });
    return 0;
}

void Runtime::Close() {
    int16_t cancel = 0;
    Deliver([this, &cancel] { form_->OnUnload(cancel); });
    if (cancel != 0) return;
    // One Deliver covers the three steps: if OnTerminate throws, StopEventLoop is skipped and the
    // uncaught error ends the program.
    Deliver([this] {
        host_.window.HideForm();
        form_->OnTerminate();
        host_.window.StopEventLoop();
    });
}

void Runtime::Tick() {
    if (messageBoxOpen_) return;
    if (tickRunning_) {
        tickHeld_ = true;
        return;
    }
    tickRunning_ = true;
    do {
        tickHeld_ = false;
        Deliver([this] { form_->OnTick(); });
    } while (tickHeld_ && !messageBoxOpen_);
    tickRunning_ = false;
}
