#pragma once
// How the Windows host finds a window by its caption: the seam's FindWindowA
// (see host.h for the rule it keeps).
//
// A cycle looks up every watched caption in turn; one ::FindWindowW walks
// every top-level window and asks for each caption (under Wine about 3 ms
// among a hundred windows of another process), so the lookups of a cycle
// are answered from one snapshot of the desktop instead, taken at the first
// lookup after events were pumped. A title the snapshot lacks is looked up
// for real before it is answered missing: a false restart must never happen.
//
// The polls of a wait (a lookup right after WaitForEvents) ask for one title
// each, so they look it up for real; while it stays missing and nothing on
// the desktop has changed, they answer from the last such look.
#include <string>

#include "platform/win32/desktop_snapshot.h"

class TitleLookup {
public:
    // Subscribes to the desktop's changes; Win32 delivers them as messages
    // of this thread, which also wake WaitForEvents.
    void WatchDesktop();
    // Events were taken or waited for: the snapshot is out of date.
    void EventsPumped();
    void EventsWaited();

    // The topmost window whose whole caption is `title` (seam text), case
    // ignored, as ::FindWindowW finds it; nullptr when there is none.
    HWND Find(const std::string& title);

private:
    HWND LookAgain(const std::string& title, const std::wstring& wide);
    bool MissStillHolds(const std::string& title) const;
    static void CALLBACK OnDesktopChange(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child,
                                         DWORD thread, DWORD time);

    DesktopSnapshot snapshot_;
    bool snapshotCurrent_ = false;
    bool justWaited_ = false;  // WaitForEvents, and no pump or lookup since

    // The latest real lookup that found nothing, and how the desktop stood then.
    struct Miss {
        bool valid = false;
        std::string title;
        unsigned changes = 0;  // desktopChanges_ before that lookup
        ULONGLONG at = 0;      // GetTickCount64 of that lookup
    };
    Miss lastMiss_;
    bool desktopWatched_ = false;
    static unsigned desktopChanges_;  // top-level window events seen so far
};
