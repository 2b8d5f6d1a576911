#include "platform/win32/title_lookup.h"

#include "platform/win32/seam_text.h"

namespace {

// However quiet the desktop looks, a missing title is looked up for real at
// least this often. Not every system reports every change: Wine reports the
// creation of a window, but neither its renaming nor its showing.
constexpr ULONGLONG kMissRecheckMs = 500;

}  // namespace

unsigned TitleLookup::desktopChanges_ = 0;

void TitleLookup::WatchDesktop() {
    const DWORD flags = WINEVENT_OUTOFCONTEXT;
    const bool shown =
        SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_HIDE, nullptr, OnDesktopChange, 0, 0, flags) != nullptr;
    const bool renamed = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, OnDesktopChange,
                                         0, 0, flags) != nullptr;
    desktopWatched_ = shown && renamed;
}

// Runs on our thread whenever it takes messages.
void CALLBACK TitleLookup::OnDesktopChange(HWINEVENTHOOK, DWORD, HWND, LONG object, LONG child, DWORD, DWORD) {
    if (object == OBJID_WINDOW && child == CHILDID_SELF) ++desktopChanges_;
}

void TitleLookup::EventsPumped() {
    snapshotCurrent_ = false;
    justWaited_ = false;
}

void TitleLookup::EventsWaited() {
    snapshotCurrent_ = false;
    justWaited_ = true;
}

HWND TitleLookup::Find(const std::string& title) {
    const bool poll = justWaited_;
    justWaited_ = false;
    if (poll && MissStillHolds(title)) return nullptr;

    const std::wstring wide = SeamToWide(title);
    if (!poll) {
        if (!snapshotCurrent_) {
            snapshot_.Take();
            snapshotCurrent_ = true;
        }
        if (HWND window = snapshot_.Find(wide)) return window;
    }
    return LookAgain(title, wide);
}

// A poll may answer from the last real look when that look missed this very
// title, a moment ago, and no window has come, gone, shown, hidden or been
// renamed since.
bool TitleLookup::MissStillHolds(const std::string& title) const {
    return desktopWatched_ && lastMiss_.valid && lastMiss_.changes == desktopChanges_ &&
           GetTickCount64() - lastMiss_.at < kMissRecheckMs && lastMiss_.title == title;
}

HWND TitleLookup::LookAgain(const std::string& title, const std::wstring& wide) {
    const unsigned changes = desktopChanges_;
    const ULONGLONG at = GetTickCount64();
    const HWND window = ::FindWindowW(nullptr, wide.c_str());
    // A window that is there is never taken for granted.
    lastMiss_.valid = window == nullptr;
    if (lastMiss_.valid) {
        lastMiss_.title = title;
        lastMiss_.changes = changes;
        lastMiss_.at = at;
    }
    return window;
}
