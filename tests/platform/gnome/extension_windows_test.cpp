// What the GNOME list feeds its caption index from the extension's reports.
#include <gtest/gtest.h>

#include "platform/gnome/extension_windows.h"

namespace {

// XWayland's windows are the X11 view's: the index answers Absent for them
// while the extension is there and vouches for none when it goes away, so
// the X11 view's answer decides.
TEST(ExtensionWindows, LeavesX11ClientsToTheX11View) {
    CaptionIndex index;
    FeedListing(index, {{1, "Native"}, {2, "Listed Clock", true}, {4, "Turns X11"}});
    FeedWindow(index, {3, "Signalled Clock", true});
    FeedWindow(index, {4, "Turns X11", true});
    for (const char* when : {"listed", "the owner went away"}) {
        EXPECT_EQ(index.Find("Native"), Presence::Present) << when;
        EXPECT_EQ(index.Find("Listed Clock"), Presence::Absent) << when;
        EXPECT_EQ(index.Find("Signalled Clock"), Presence::Absent) << when;
        EXPECT_EQ(index.Find("Turns X11"), Presence::Absent) << when;
        index.Lose();
    }
}

}  // namespace
