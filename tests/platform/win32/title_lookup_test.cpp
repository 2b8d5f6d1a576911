// The snapshot's matching against what ::FindWindowW answers for the same
// windows, when TitleLookup must look again, and the polls of a wait: a miss
// that they repeat ends once a window with the title comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/desktop_snapshot.h"
#include "platform/win32/seam_text.h"
#include "platform/win32/title_lookup.h"
#include "text/caption_key.h"

namespace {

// Captions carry the process id, so that windows of other programs on the
// same desktop cannot answer for ours.
std::wstring Tagged(const std::wstring& text) { return L"lookup " + std::to_wstring(GetCurrentProcessId()) + L" " + text; }

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* WindowClass() {
    static const wchar_t* name = [] {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = PlainProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TitleLookupTest";
        RegisterClassW(&windowClass);
        return L"TitleLookupTest";
    }();
    return name;
}

enum class Kind { Shown, Hidden, MessageOnly };

HWND MakeWindow(const std::wstring& caption, Kind kind) {
    HWND window = CreateWindowExW(0, WindowClass(), caption.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200, 80,
                                  kind == Kind::MessageOnly ? HWND_MESSAGE : nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window && kind == Kind::Shown) ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Windows live until the process ends: under Wine on a desktop without a
// window manager, hiding or destroying a shown window takes 2 s. Captions
// differ from test to test.
class TitleLookupTest : public ::testing::Test {
protected:
    HWND Make(const std::wstring& caption, Kind kind = Kind::Shown) {
        HWND window = MakeWindow(caption, kind);
        EXPECT_NE(window, nullptr) << "cannot create a window (" << GetLastError() << ")";
        Pump();
        return window;
    }
};

std::wstring Upper(std::wstring text) {
    CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

TEST_F(TitleLookupTest, SnapshotAnswersAsFindWindowDoes) {
    const std::wstring longCaption = Tagged(std::wstring(300, L'L') + L"end");  // over 255 bytes and units
    for (const wchar_t* caption : {L"Shown", L"Mixed Case", L"CAFÉ ÄRGER", L"ЖУК ΣΟΦΊΑ Œuvre", L"Twin", L"Twin"})
        Make(Tagged(caption));
    Make(longCaption);
    Make(Tagged(L"Hidden"), Kind::Hidden);
    Make(L"", Kind::Hidden);
    // Not a top-level window, so FindWindow on Windows does not find it
    // (Wine's does: there the real lookup finds it).
    Make(Tagged(L"Message only"), Kind::MessageOnly);
    // Letters whose cases do not pair up one to one: Kelvin sign, long s,
    // dotted capital I, capital sharp s.
    for (const wchar_t* caption : {L"Kelvin \u212A", L"long \u017F", L"dotted \u0130", L"sharp \u1E9E"})
        Make(Tagged(caption));

    enum Snapshot { Same, Misses, SameOrMisses };  // the snapshot's answer beside FindWindowW's
    struct Case {
        const char* what;
        std::wstring title;
        bool found;  // by the snapshot
        Snapshot snapshot;
    };
    const std::vector<Case> cases = {
        {"a shown window", Tagged(L"Shown"), true, Same},
        {"a hidden window", Tagged(L"Hidden"), true, Same},
        {"ASCII case ignored", Tagged(L"mIXED cASE"), true, Same},
        {"non-ASCII case ignored", Tagged(L"café ärger"), true, Same},
        {"Cyrillic and Greek case ignored", Tagged(L"жук σοφία œUVRE"), true, Same},
        {"accents are not ignored", Tagged(L"CAFE ARGER"), false, Same},
        {"the whole caption, not a beginning", Tagged(L"Mixed"), false, Same},
        {"the whole title, not a beginning of it", Tagged(L"Mixed Case 2"), false, Same},
        {"two windows of one caption: the topmost", Tagged(L"twin"), true, Same},
        {"an empty caption", L"", true, Same},
        {"a caption longer than 255", longCaption, true, Same},
        {"its first 255 units", longCaption.substr(0, 255), false, Same},
        {"its last letter in another case", longCaption.substr(0, longCaption.size() - 1) + L"D", true, Same},
        {"its last letter another", longCaption.substr(0, longCaption.size() - 1) + L"x", false, Same},
        {"no such window", Tagged(L"Absent"), false, Same},
        {"a message-only window", Tagged(L"Message only"), false, Misses},
        {"Kelvin sign as it is", Tagged(L"kelvin \u212A"), true, Same},
        {"Kelvin sign as k", Tagged(L"Kelvin k"), false, SameOrMisses},
        {"long s as s", Tagged(L"long s"), false, SameOrMisses},
        {"dotted I as i", Tagged(L"dotted i"), false, SameOrMisses},
        {"capital sharp s as small", Tagged(L"sharp \u00DF"), false, SameOrMisses},
    };

    std::size_t longest = 0;
    for (const Case& c : cases) longest = std::max(longest, c.title.size());
    DesktopSnapshot snapshot;
    snapshot.Take(longest);
    EXPECT_GT(snapshot.WindowCount(), 14u);
    TitleLookup lookup;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool real = FindWindowW(nullptr, c.title.c_str()) != nullptr;
        const bool seen = snapshot.Find(c.title);
        EXPECT_EQ(seen, c.found);
        switch (c.snapshot) {
        case Same:
            EXPECT_EQ(seen, real);
            break;
        case Misses:
            EXPECT_FALSE(seen);
            break;
        case SameOrMisses:  // never found where FindWindowW finds nothing
            if (seen) {
                EXPECT_TRUE(real);
            }
            break;
        }
        // The lookup answers as FindWindowW does, whatever the snapshot says.
        const std::string seam = WideToSeam(c.title);
        EXPECT_EQ(lookup.Find(seam), FindWindowW(nullptr, SeamToWide(seam).c_str()) != nullptr);
    }
}

// The key of a character compares equal to it, case ignored, for every
// character of the basic plane: keys never join two captions that Windows
// tells apart.
TEST(CaptionKey, KeepsEveryCharacterEqualIgnoringCaseAsWindowsDoes) {
    int folded = 0;
    for (unsigned unit = 1; unit < 0x10000; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF) continue;  // halves of a character
        const std::wstring text(1, static_cast<wchar_t>(unit));
        const std::wstring key = SeamToWide(CaptionKey(WideToSeam(text)));
        ASSERT_EQ(key.size(), 1u);
        if (key != text) ++folded;
        EXPECT_EQ(CompareStringOrdinal(text.data(), 1, key.data(), 1, TRUE), CSTR_EQUAL) << "unit " << unit;
    }
    EXPECT_GT(folded, 500);  // the lower-case letters of many scripts
    EXPECT_EQ(SeamToWide(CaptionKey(WideToSeam(L"café ärger жук"))), Upper(L"café ärger жук"));
}

// A title missing from the snapshot is looked up for real: a window made
// after the snapshot is found at once, with no pump between.
TEST_F(TitleLookupTest, MissIsLookedUpAgain) {
    Make(Tagged(L"Before"));
    TitleLookup lookup;
    ASSERT_TRUE(lookup.Find(WideToSeam(Tagged(L"Before"))));  // takes the snapshot
    Make(Tagged(L"Late"), Kind::Hidden);
    EXPECT_TRUE(lookup.Find(WideToSeam(Tagged(L"Late"))));
}

// After a pump or a wait no answer comes from the snapshot before it: a
// window gone or renamed since is seen so.
TEST_F(TitleLookupTest, PumpOrWaitTakesSnapshotAgain) {
    for (const bool waited : {false, true}) {
        SCOPED_TRACE(waited ? "after a wait" : "after a pump");
        const std::wstring tag = waited ? L" (wait)" : L" (pump)";
        const std::string gone = WideToSeam(Tagged(L"Gone" + tag)), old = WideToSeam(Tagged(L"Old name" + tag));
        const std::string renamed = WideToSeam(Tagged(L"New name" + tag));
        HWND leaving = Make(Tagged(L"Gone" + tag), Kind::Hidden);
        HWND window = Make(Tagged(L"Old name" + tag));
        TitleLookup lookup;
        ASSERT_TRUE(lookup.Find(gone));
        ASSERT_TRUE(lookup.Find(old));
        DestroyWindow(leaving);
        SetWindowTextW(window, Tagged(L"New name" + tag).c_str());
        Pump();
        if (waited) lookup.EventsWaited();
        else lookup.EventsPumped();
        EXPECT_FALSE(lookup.Find(gone));
        if (waited) lookup.EventsWaited();
        EXPECT_FALSE(lookup.Find(old));
        EXPECT_TRUE(lookup.Find(renamed));
    }
}

// A caption longer than the bound is not kept at all: cut to the bound it
// would pass for a shorter title.
TEST_F(TitleLookupTest, SnapshotKeepsNoCaptionBeyondItsBound) {
    const std::wstring whole = Tagged(L"Cut here, and more");
    const std::wstring cut = whole.substr(0, whole.size() - 10);
    Make(whole);
    DesktopSnapshot snapshot;
    snapshot.Take(cut.size());
    EXPECT_FALSE(snapshot.Find(cut));
    snapshot.Take(whole.size());
    EXPECT_TRUE(snapshot.Find(whole));
}

// A caption of 40,000 characters: Wine's ::FindWindowW finds none of
// 32,767 or more, the snapshot does, in a cycle and in the polls of a wait
// alike, also after shorter titles were asked for.
TEST_F(TitleLookupTest, FindsCaptionsLongerThanFindWindowTakes) {
    std::wstring text = Tagged(L"long ");
    text.resize(40000, L'x');
    const std::string title = WideToSeam(text);
    Make(text);
    Make(Tagged(L"short"));
    TitleLookup lookup;
    lookup.WatchDesktop();
    ASSERT_TRUE(lookup.Find(WideToSeam(Tagged(L"short"))));
    EXPECT_TRUE(lookup.Find(title)) << "in the cycle";
    lookup.EventsWaited();
    EXPECT_TRUE(lookup.Find(title)) << "in a poll";
}

// What a wait does between its polls: events are taken, then waited for.
bool Poll(TitleLookup& lookup, const std::string& title) {
    Pump();
    lookup.EventsWaited();
    return lookup.Find(title);
}

// The polls of a wait repeat a miss only until a window with the title
// comes: once its event is in, the wait sleeps no more, and the first poll
// after it finds the window.
TEST_F(TitleLookupTest, PollFindsWindowThatCameAfterTheMiss) {
    struct Case {
        const char* what;
        std::wstring caption;  // of the window that comes
        std::wstring title;
        Kind kind;
    };
    std::wstring longCaption = Tagged(L"comes long ");
    longCaption.resize(40000, L'y');
    const std::vector<Case> cases = {
        {"made and shown", Tagged(L"Comes shown"), Tagged(L"Comes shown"), Kind::Shown},
        {"made hidden", Tagged(L"Comes hidden"), Tagged(L"Comes hidden"), Kind::Hidden},
        {"in other case", Tagged(L"COMES IN CASE ÄÖ"), Tagged(L"comes in case äö"), Kind::Shown},
        // A case pair that the key joins and ::FindWindowW does not.
        {"in other case beyond the basic plane", Tagged(L"Deseret \U00010400"), Tagged(L"Deseret \U00010428"),
         Kind::Shown},
        {"with a caption of 40,000", longCaption, longCaption, Kind::Shown},
    };
    TitleLookup lookup;
    lookup.WatchDesktop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string title = WideToSeam(c.title);
        ASSERT_FALSE(lookup.Find(title));
        for (int k = 0; k < 3; ++k) ASSERT_FALSE(Poll(lookup, title));
        Make(c.caption + L" and more");  // another caption, as long or longer
        EXPECT_FALSE(Poll(lookup, title));
        Make(c.caption, c.kind);
        const TitleLookup::QuietWait plan = lookup.PlanWait(25);
        EXPECT_EQ(plan.pause + plan.sleep, 0u);
        EXPECT_TRUE(Poll(lookup, title));
    }
}

// Not every system reports a renaming (Wine does not): a window renamed to
// the title is found by the polls all the same, a little later at most.
TEST_F(TitleLookupTest, PollFindsWindowRenamedAfterTheMiss) {
    const std::string title = WideToSeam(Tagged(L"Renamed in the wait"));
    const HWND window = Make(Tagged(L"Renamed in the wait (loading)"));
    TitleLookup lookup;
    lookup.WatchDesktop();
    ASSERT_FALSE(lookup.Find(title));
    SetWindowTextW(window, SeamToWide(title).c_str());
    const ULONGLONG limit = GetTickCount64() + 30000;  // a loaded machine; the looks come every 0.5 s or so
    bool found = false;
    while (!found && GetTickCount64() < limit) {
        found = Poll(lookup, title);
        Sleep(25);
    }
    EXPECT_TRUE(found);
}

// A look that takes long is made seldom: a miss holds for 200 times the
// look's time, so that the wait's own looks keep a small share of it
// whatever the desktop. Here a look is slow for windows whose captions, of
// a million characters, are read whole and keyed, as long as the title.
TEST_F(TitleLookupTest, AMissOfASlowLookHoldsForLonger) {
    std::wstring wide = Tagged(L"Among the long ");
    wide.resize(1000000, L'x');
    std::wstring other = wide;
    other.back() = L'y';
    const std::string title = WideToSeam(wide);
    TitleLookup lookup;
    lookup.WatchDesktop();
    std::vector<HWND> crowd;
    ULONGLONG lookMs = 0;
    while (lookMs <= 50 && crowd.size() < 500) {
        for (int i = 0; i < 5; ++i) crowd.push_back(Make(other, Kind::Hidden));
        lookup.EventsPumped();  // a new snapshot, of every window
        const ULONGLONG start = GetTickCount64();
        ASSERT_FALSE(lookup.Find(title));
        lookMs = GetTickCount64() - start;
    }
    ASSERT_GT(lookMs, 50u) << crowd.size() << " windows";
    // Due 10 s or more after the look: the wait sleeps until then (half of
    // it, whatever time passed since the look) ...
    EXPECT_GE(lookup.PlanWait(25).sleep, 5000u) << lookMs << " ms a look";
    // ... and its polls answer from the miss, a window renamed to the title
    // unseen (Wine reports no renaming), for a second at least.
    SetWindowTextW(crowd[0], wide.c_str());
    for (const ULONGLONG end = GetTickCount64() + 1000; GetTickCount64() < end; Sleep(25))
        ASSERT_FALSE(Poll(lookup, title)) << lookMs << " ms a look";
    for (HWND window : crowd) DestroyWindow(window);
}

}  // namespace
