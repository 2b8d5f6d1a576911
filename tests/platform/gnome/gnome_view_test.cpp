// How the view of the extension's windows follows its listing, its
// signals and its bus name's owner, and what a lookup answers meanwhile.
#include <gtest/gtest.h>

#include "platform/gnome/window_title_view.h"

namespace {

constexpr Presence P = Presence::Present;
constexpr Presence A = Presence::Absent;
constexpr Presence U = Presence::Unknown;

WindowTitleView ListedWith(const WindowTitleView::Listing& windows) {
    WindowTitleView view;
    view.OwnerCame();
    view.Listed(windows);
    return view;
}

TEST(GnomeWindowView, MatchesWholeCaptionsCaseIgnored) {
    const WindowTitleView view = ListedWith({{1, "Watched GTK4"}, {2, "Café Société"}, {3, ""}});
    EXPECT_EQ(view.Find("watched gtk4"), P);
    EXPECT_EQ(view.Find("CAFÉ SOCIÉTÉ"), P);
    EXPECT_EQ(view.Find(""), P);  // a window without a title has the empty one
    EXPECT_EQ(view.Find("Watched"), A);
    EXPECT_EQ(view.Find("Watched GTK4 "), A);
    EXPECT_EQ(view.Find("Kıta"), A);
}

TEST(GnomeWindowView, CountsWindowsThatShareATitle) {
    WindowTitleView view = ListedWith({{1, "Term"}, {2, "term"}, {3, "Other"}});
    view.Closed(1);
    EXPECT_EQ(view.Find("Term"), P) << "one of two closed";
    view.Changed(2, "Renamed");
    EXPECT_EQ(view.Find("Term"), A) << "the other renamed";
    EXPECT_EQ(view.Find("Renamed"), P);
    view.Changed(2, "Renamed");  // the same title again counts once
    view.Closed(2);
    EXPECT_EQ(view.Find("Renamed"), A);
    view.Closed(2);   // closed twice, or never known: nothing changes
    view.Closed(99);
    EXPECT_EQ(view.Find("Other"), P);
    EXPECT_EQ(view.Size(), 1u);
}

TEST(GnomeWindowView, SignalsAddWindowsAndTheListingReplacesThemAll) {
    WindowTitleView view = ListedWith({{1, "Old"}});
    view.Changed(2, "New");
    EXPECT_EQ(view.Find("New"), P);
    view.Listed({{3, "Third"}});
    EXPECT_EQ(view.Find("Old"), A);
    EXPECT_EQ(view.Find("New"), A);
    EXPECT_EQ(view.Find("Third"), P);
}

// What a lookup of a caption that the extension showed ("Shown") and of
// one it did not ("Other") answers after each step of the owner's life.
TEST(GnomeWindowView, AnswersFollowTheOwner) {
    struct Step {
        const char* what;
        void (*apply)(WindowTitleView&);
        Presence shown, other;
        bool current;
    };
    const Step kSteps[] = {
        {"no owner yet", [](WindowTitleView&) {}, U, U, false},
        {"an owner, its listing awaited", [](WindowTitleView& v) { v.OwnerCame(); }, U, U, false},
        {"a signal before the listing", [](WindowTitleView& v) { v.Changed(7, "Shown"); }, P, U, false},
        {"the listing", [](WindowTitleView& v) { v.Listed({{1, "Shown"}}); }, P, A, true},
        {"the owner went away", [](WindowTitleView& v) { v.OwnerGone(); }, P, A, false},
        {"it returned, listing awaited", [](WindowTitleView& v) { v.OwnerCame(); }, P, U, false},
        {"went away again before listing", [](WindowTitleView& v) { v.OwnerGone(); }, P, A, false},
        {"returned and listed", [](WindowTitleView& v) { v.OwnerCame(); v.Listed({{2, "Other"}}); }, A, P, true},
    };
    WindowTitleView view;
    for (const Step& step : kSteps) {
        step.apply(view);
        EXPECT_EQ(view.Find("Shown"), step.shown) << step.what;
        EXPECT_EQ(view.Find("Other"), step.other) << step.what;
        EXPECT_EQ(view.Current(), step.current) << step.what;
    }
}

// XWayland's windows are the X11 view's: the view answers Absent for them
// while the extension is there and vouches for none when it goes away, so
// the X11 view's answer decides.
TEST(GnomeWindowView, LeavesX11ClientsToTheX11View) {
    WindowTitleView view = ListedWith({{1, "Native"}, {2, "Listed Clock", true}});
    view.Changed(3, "Signalled Clock", true);
    for (const char* when : {"listed", "the owner went away"}) {
        EXPECT_EQ(view.Find("Native"), P) << when;
        EXPECT_EQ(view.Find("Listed Clock"), A) << when;
        EXPECT_EQ(view.Find("Signalled Clock"), A) << when;
        view.OwnerGone();
    }
    EXPECT_EQ(view.Size(), 1u);
}

TEST(GnomeWindowView, AnOwnerThatLeavesBeforeListingLeavesNothingToVouchFor) {
    WindowTitleView view;
    view.OwnerCame();
    view.OwnerGone();
    EXPECT_EQ(view.Find("Anything"), U);
}

// A caption longer than the longest watched one matches nothing, whether
// its window came before the bound was set or after; one of that length
// still matches, and the view keeps no more of a long title than it needs.
TEST(GnomeWindowViewBound, LongerCaptionsMatchNothingAndAreNotKeptWhole) {
    WindowTitleView view;
    view.OwnerCame();
    const std::string huge(1 << 18, 'x');
    view.Listed({{1, "Caf\xC3\xA9 Seven"}, {2, "Caf\xC3\xA9 Seven!"}, {3, huge}});
    view.SetLongestCaption(10);
    view.Changed(4, huge + "y");
    view.Changed(5, "exactly 10");
    EXPECT_EQ(view.Find("caf\xC3\xA9 seven"), P);  // 10 characters, 11 bytes; not window 2's 11
    EXPECT_EQ(view.Find("EXACTLY 10"), P);
    EXPECT_EQ(view.Find(huge.substr(0, 10)), A);      // a cut title is not its first characters
    EXPECT_LT(view.KeptBytes(), 100u);                // of 512 KiB of titles
    view.Closed(1);
    EXPECT_EQ(view.Find("caf\xC3\xA9 seven"), A);  // window 2's longer title does not stand in
    view.Closed(2);
    view.Closed(3);
    view.Closed(4);
    EXPECT_EQ(view.Size(), 1u);
}

}  // namespace
