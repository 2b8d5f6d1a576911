#include "platform/win32/title_lookup.h"

#include <algorithm>
#include <initializer_list>

#include "platform/win32/seam_text.h"
#include "text/caption_key.h"

namespace {

// A miss held by a quiet desktop is looked at again after this many times
// the time its look took (so such looks take at most 1/200 of a wait's
// time), and never sooner than the floor.
constexpr ULONGLONG kLookAgainTimesLook = 200;
constexpr ULONGLONG kLookAgainFloorMs = 500;

// On a desktop whose events come thick and fast, a wait first pauses this
// long, so that one pump takes a burst of them.
constexpr DWORD kBurstPauseMs = 25;
// Without the desktop's events nothing tells a wait that a window came: it
// looks this often.
constexpr DWORD kUnwatchedPollMs = 25;

// The events that may give a window a caption that it did not have: a
// window is made, shown or renamed. (A window that goes or hides takes no
// caption away from a miss; FindWindowW finds hidden windows too.)
constexpr std::initializer_list<DWORD> kCaptionEvents = {EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW,
                                                         EVENT_OBJECT_NAMECHANGE};

}  // namespace

TitleLookup* TitleLookup::watching_ = nullptr;

TitleLookup::~TitleLookup() { StopWatching(); }

void TitleLookup::WatchDesktop() {
    if (watching_) watching_->StopWatching();
    for (DWORD event : kCaptionEvents) {
        const HWINEVENTHOOK hook =
            SetWinEventHook(event, event, nullptr, OnDesktopChange, 0, 0, WINEVENT_OUTOFCONTEXT);
        if (!hook) {
            StopWatching();
            return;
        }
        hooks_.push_back(hook);
    }
    watching_ = this;
}

void TitleLookup::StopWatching() {
    for (HWINEVENTHOOK hook : hooks_) UnhookWinEvent(hook);
    hooks_.clear();
    if (watching_ == this) watching_ = nullptr;
    miss_.holds = false;  // nothing would say that it ends
}

// Runs on our thread whenever it takes messages.
void CALLBACK TitleLookup::OnDesktopChange(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                                           DWORD) {
    if (watching_ && object == OBJID_WINDOW && child == CHILDID_SELF) watching_->OnWindowEvent(window);
}

// A window was made, shown or renamed: when its caption is the missed
// title, the miss is over, and the next poll looks at that window first.
void TitleLookup::OnWindowEvent(HWND window) {
    if (miss_.holds && HasMissedTitle(window)) {
        miss_.holds = false;
        miss_.comer = window;
    }
}

// Reads one caption, and no more of it than the missed title's length.
bool TitleLookup::HasMissedTitle(HWND window) {
    if (!eventCaption_.Read(window, caption_) || caption_.size() != miss_.wide.size()) return false;
    const int units = static_cast<int>(caption_.size());
    // The same as the snapshot or FindWindowW would take it.
    return CompareStringOrdinal(caption_.data(), units, miss_.wide.data(), units, TRUE) == CSTR_EQUAL ||
           CaptionKey(WideToSeam(caption_)) == miss_.key;
}

void TitleLookup::EventsPumped() {
    snapshotCurrent_ = false;
    justWaited_ = false;
}

void TitleLookup::EventsWaited() {
    snapshotCurrent_ = false;
    justWaited_ = true;
    const ULONGLONG now = GetTickCount64();
    waitsApart_ = now - waitedAt_;
    waitedAt_ = now;
}

bool TitleLookup::Find(const std::string& title) {
    const bool poll = justWaited_;
    justWaited_ = false;
    if (poll && MissHolds(title)) return false;
    // The window that ended the miss, if it still has the title.
    if (poll && miss_.comer && miss_.title == title && HasMissedTitle(miss_.comer)) return true;

    const std::wstring wide = SeamToWide(title);
    const ULONGLONG start = GetTickCount64();
    const bool found = LookForReal(wide);
    miss_.comer = nullptr;
    if (found) miss_.holds = false;
    else RememberMiss(title, wide, GetTickCount64() - start);
    return found;
}

bool TitleLookup::LookForReal(const std::wstring& title) {
    // The snapshot must keep captions as long as every title asked for.
    if (title.size() > longest_) {
        longest_ = title.size();
        snapshotCurrent_ = false;
    }
    if (!snapshotCurrent_) {
        snapshot_.Take(longest_);
        snapshotCurrent_ = true;
    }
    return snapshot_.Find(title) || ::FindWindowW(nullptr, title.c_str()) != nullptr;
}

// Only while events would tell that it ends.
void TitleLookup::RememberMiss(const std::string& title, const std::wstring& wide, ULONGLONG lookMs) {
    if (hooks_.empty()) return;
    if (miss_.title != title) {
        miss_.title = title;
        miss_.wide = wide;
        miss_.key = CaptionKey(title);
        eventCaption_.SetLongest(wide.size());
    }
    miss_.holds = true;
    miss_.lookAgainAt = GetTickCount64() + std::max(kLookAgainFloorMs, lookMs * kLookAgainTimesLook);
}

bool TitleLookup::MissHolds(const std::string& title) const {
    return miss_.holds && miss_.title == title && GetTickCount64() < miss_.lookAgainAt;
}

TitleLookup::QuietWait TitleLookup::PlanWait(DWORD milliseconds) const {
    if (miss_.comer) return {};
    if (hooks_.empty()) return {0, std::min(milliseconds, kUnwatchedPollMs)};
    if (!miss_.holds) return {0, milliseconds};
    const ULONGLONG now = GetTickCount64();
    const ULONGLONG left = miss_.lookAgainAt > now ? miss_.lookAgainAt - now : 0;
    const bool burst = waitsApart_ <= 2 * static_cast<ULONGLONG>(kBurstPauseMs);
    const DWORD pause = burst ? std::min(milliseconds, kBurstPauseMs) : 0;
    return {pause, static_cast<DWORD>(std::max<ULONGLONG>(milliseconds, left))};
}
