// The window lookup: ::FindWindowA, and the misses it may answer from the last look.
#include "platform/win32/seam_text.h"
#include "platform/win32/system_error.h"
#include "platform/win32/win32_host.h"

namespace {

// However quiet the desktop looks, a missing title is looked up for real at
// least this often. Not every system reports every change: Wine reports the
// creation of a window, but neither its renaming nor its showing.
constexpr ULONGLONG kMissRecheckMs = 500;

}  // namespace

unsigned Win32Host::desktopChanges_ = 0;

// The wait for a restarted program looks its title up every kPollIntervalMs,
// and one ::FindWindowA walks every top-level window of the desktop (under
// Wine about 2 ms among a hundred, half of it in wineserver). While the
// window is missing, most of those lookups can be answered from the last
// one, as long as nothing that could make it appear has happened since.
// The events arrive as messages, so they also wake WaitForEvents.
void Win32Host::WatchDesktop() {
    const DWORD flags = WINEVENT_OUTOFCONTEXT;
    const bool shown =
        SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_HIDE, nullptr, OnDesktopChange, 0, 0, flags) != nullptr;
    const bool renamed = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, OnDesktopChange,
                                         0, 0, flags) != nullptr;
    desktopWatched_ = shown && renamed;
}

// Runs on our thread whenever it takes messages.
void CALLBACK Win32Host::OnDesktopChange(HWINEVENTHOOK, DWORD, HWND, LONG object, LONG child, DWORD, DWORD) {
    if (object == OBJID_WINDOW && child == CHILDID_SELF) ++desktopChanges_;
}

uint32_t Win32Host::FindWindowA(const char* className, const std::string& windowName) {
    const ULONGLONG now = GetTickCount64();
    if (desktopWatched_ && lastMiss_.valid && className == nullptr && lastMiss_.changes == desktopChanges_ &&
        now - lastMiss_.at < kMissRecheckMs && lastMiss_.title == windowName)
        return 0;

    const unsigned changes = desktopChanges_;
    const HWND window = ::FindWindowW(nullptr, SeamToWide(windowName).c_str());
    // A window that is there is never taken for granted.
    lastMiss_.valid = window == nullptr && className == nullptr;
    if (lastMiss_.valid) {
        lastMiss_.title = windowName;
        lastMiss_.changes = changes;
        lastMiss_.at = now;
    }

    // Callers test the handle only against 0, so a handle whose low half
    // happens to be 0 must still read as found.
    const auto bits = reinterpret_cast<uintptr_t>(window);
    const auto handle = static_cast<uint32_t>(bits);
    return bits != 0 && handle == 0 ? 1u : handle;
}
