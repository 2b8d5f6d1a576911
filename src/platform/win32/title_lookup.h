#pragma once
// How the Windows host finds a window by its caption: the seam's FindWindowA
// (see host.h for the rule it keeps).
//
// A cycle looks up every watched caption in turn; one ::FindWindowW walks
// every top-level window and asks for each caption, so the lookups of a
// cycle are answered from one snapshot of the desktop instead, taken at the
// first lookup after events were pumped. A window the snapshot shows is
// there; a title it lacks is also looked up with ::FindWindowW, which
// compares as the system does, before it is answered missing: a false
// restart must never happen.
//
// The polls of a wait (a lookup right after WaitForEvents) ask for one title
// again and again. Once a real look has missed it, they answer from that
// miss while nothing says otherwise, so a wait on a quiet desktop costs no
// walk. The system's window events, delivered as messages of this thread
// (which also wake WaitForEvents), name each window made, shown or renamed;
// only one whose caption is the title ends the miss, and the next poll looks
// at that window, so a desktop that churns windows costs the reading of one
// caption per event.
// Wine reports the making of a window but neither its renaming nor its
// showing, and not always the windows of a program that ran before we
// listened, so a miss is also looked at again after a while, the longer the
// slower a look is: those looks take a small share of the wait, whatever
// the size of the desktop.
//
// A caption longer than every title asked for so far matches none of them:
// no more of one is read or kept (window_caption.h).
#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/desktop_snapshot.h"

class TitleLookup {
public:
    TitleLookup() = default;
    TitleLookup(const TitleLookup&) = delete;
    TitleLookup& operator=(const TitleLookup&) = delete;
    ~TitleLookup();

    // Subscribes to the desktop's window events; one lookup of the thread
    // watches the desktop. Without them, every poll looks for real.
    void WatchDesktop();
    // Events were taken or waited for: the snapshot is out of date.
    void EventsPumped();
    void EventsWaited();

    // Whether a window's whole caption is `title` (seam text), case ignored.
    bool Find(const std::string& title);

    // How a wait of at most `milliseconds` may sleep when nothing but a
    // message (window events come as such) or the end of a started process
    // could change what its next poll finds: first a pause in which
    // messages wait, then until a message comes or `sleep` ms have passed.
    // While a miss holds, the sleep lasts until it is due to be looked at
    // again (no less than asked), and on a desktop whose events come thick
    // and fast a short pause lets one pump take a burst of them; once an
    // event has named a window with the title, neither. Without the
    // desktop's events, the polls come every 25 ms.
    struct QuietWait {
        DWORD pause = 0;
        DWORD sleep = 0;
    };
    QuietWait PlanWait(DWORD milliseconds) const;

private:
    void StopWatching();
    bool LookForReal(const std::wstring& title);
    bool MissHolds(const std::string& title) const;
    void RememberMiss(const std::string& title, const std::wstring& wide, ULONGLONG lookMs);
    void OnWindowEvent(HWND window);
    bool HasMissedTitle(HWND window);
    static void CALLBACK OnDesktopChange(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child,
                                         DWORD thread, DWORD time);

    std::size_t longest_ = 0;  // the longest title asked for, in UTF-16 units
    DesktopSnapshot snapshot_;
    bool snapshotCurrent_ = false;
    bool justWaited_ = false;  // WaitForEvents, and no pump or lookup since
    ULONGLONG waitedAt_ = 0;   // GetTickCount64 when the last wait ended
    ULONGLONG waitsApart_ = ~0ULL;  // between the ends of the last two waits

    // The latest real look that found nothing: it holds while no event has
    // named a window with its title.
    struct Miss {
        bool holds = false;
        HWND comer = nullptr;  // the window whose event ended it
        std::string title;
        std::wstring wide;
        std::string key;            // CaptionKey of title
        ULONGLONG lookAgainAt = 0;  // GetTickCount64
    };
    Miss miss_;
    CaptionReader eventCaption_;  // up to the missed title's length
    std::wstring caption_;

    std::vector<HWINEVENTHOOK> hooks_;
    static TitleLookup* watching_;  // the one whose hooks are in place
};
