// How the Wayland view follows the events of a toplevel list, counts the
// windows of each title, bounds what it keeps, and what a list answers
// once its connection is lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wayland/toplevel_source.h"
#include "platform/wayland/toplevel_view.h"

namespace {

// One step of a list's events on one of two windows of the view (a, b).
enum class Step { PendingTitle, Done, Title, Closed };
// The defaults keep the tables short: {Step::Done} alone is a step of window a with no title. A
// step of b must spell out the title to reach the last field, as in {Step::Closed, "", 'b'}.
struct Event {
    Step step;
    const char* title = "";
    char window = 'a';
};

// The answer expected in found is the one after the last event; what the view says in between is
// not compared.
struct ViewCase {
    const char* what;
    std::vector<Event> events;
    const char* lookedUp;
    bool found;
};

// The cases with two windows need a count per title, not a flag. When a and b are both "native
// foot" and a closes, the count goes from 2 to 1 and the title is still found; only when b leaves
// too is it gone. Titles and lookups differ in case on purpose, since both windows must fall under
// one key.
const ViewCase kViewCases[] = {
    {"a batch applies at done", {{Step::PendingTitle, "Native Foot"}, {Step::Done}}, "Native Foot", true},
    {"no title before done", {{Step::PendingTitle, "Native Foot"}}, "Native Foot", false},
    {"letter case ignored", {{Step::PendingTitle, "Native Foot"}, {Step::Done}}, "NATIVE fOOT", true},
    {"whole title only", {{Step::PendingTitle, "Native Foot"}, {Step::Done}}, "Native", false},
    {"a done without news changes nothing",
     {{Step::PendingTitle, "Native Foot"}, {Step::Done}, {Step::Done}, {Step::Done}},
     "native foot",
     true},
    {"the new title replaces the old",
     {{Step::PendingTitle, "Loading"}, {Step::Done}, {Step::PendingTitle, "Native Foot"}, {Step::Done}},
     "loading",
     false},
    {"a title that changes into the one looked for",
     {{Step::PendingTitle, "Loading"}, {Step::Done}, {Step::Done}, {Step::PendingTitle, "Native Foot"}, {Step::Done}},
     "native foot",
     true},
    {"the old title stays until done",
     {{Step::PendingTitle, "Native Foot"}, {Step::Done}, {Step::PendingTitle, "Other"}},
     "native foot",
     true},
    {"a closed window is gone", {{Step::PendingTitle, "Native Foot"}, {Step::Done}, {Step::Closed}}, "Native Foot",
     false},
    {"a title applied at once (KDE)", {{Step::Title, "Native Foot"}}, "native foot", true},
    {"a window that never sent a title has the empty one", {{Step::Done}}, "", true},
    {"no title yet is not the empty one", {}, "", false},
    // Two windows of one key: each counts.
    {"two windows of one title, one closes",
     {{Step::Title, "Native Foot"}, {Step::Title, "NATIVE FOOT", 'b'}, {Step::Closed}},
     "native foot",
     true},
    {"two windows of one title, both close",
     {{Step::Title, "Native Foot"}, {Step::Title, "Native Foot", 'b'}, {Step::Closed}, {Step::Closed, "", 'b'}},
     "native foot",
     false},
    {"two windows of one title, one renamed",
     {{Step::Title, "Native Foot"}, {Step::Title, "Native Foot", 'b'}, {Step::Title, "Elsewhere", 'b'}},
     "native foot",
     true},
    {"two windows of one title, both renamed",
     {{Step::Title, "Native Foot"}, {Step::Title, "Native Foot", 'b'}, {Step::Title, "Elsewhere", 'b'},
      {Step::Title, "Elsewhere"}},
     "native foot",
     false},
    {"a rename that changes only the case keeps the count",
     {{Step::Title, "Native Foot"}, {Step::Title, "NATIVE FOOT"}, {Step::Title, "Elsewhere", 'b'}},
     "Native Foot",
     true},
    {"a closed window's title leaves with it",
     {{Step::Title, "Native Foot"}, {Step::Title, "Elsewhere", 'b'}, {Step::Closed, "", 'b'}},
     "elsewhere",
     false},
};

// Only 'a' selects the first window, any other letter the second. A pending title needs a later
// Done on the same window to take effect, while Step::Title needs none.
void Apply(ToplevelView& view, uint32_t a, uint32_t b, const Event& event) {
    const uint32_t window = event.window == 'a' ? a : b;
    switch (event.step) {
        case Step::PendingTitle: view.SetPendingTitle(window, event.title); break;
        case Step::Done: view.Commit(window); break;
        case Step::Title: view.SetTitle(window, event.title); break;
        case Step::Closed: view.Remove(window); break;
    }
}

TEST(ToplevelView, FollowsTheEventsOfAListAndCountsTheWindowsOfEachTitle) {
    // Titles are keyed at a lookup: looked up after every event, or only at the end.
    for (bool lookUpEachTime : {false, true}) {
        // Each case starts with a view of its own, so no count is carried over from the case
        // before.
        for (const ViewCase& c : kViewCases) {
            ToplevelView view;
            // A third window that no event touches. Its title must still be found at the end,
            // which shows that the changes to a and b took nothing from another window's count.
            const uint32_t other = view.Add();
            view.SetTitle(other, "Unrelated");
            // Both windows exist before the first event and have no title yet, so the case without
            // events can check that they do not answer to the empty one.
            const uint32_t a = view.Add();
            const uint32_t b = view.Add();
            for (const Event& event : c.events) {
                Apply(view, a, b, event);
                // The answer is dropped: the call is there to have the titles so far keyed and
                // counted. A later rename or close must then take back a count already made, where
                // otherwise it meets a title not yet keyed.
                if (lookUpEachTime) view.Find(c.lookedUp);
            }
            EXPECT_EQ(view.Find(c.lookedUp), c.found) << c.what << (lookUpEachTime ? ", looked up each time" : "");
            EXPECT_TRUE(view.Find("unrelated")) << c.what;
        }
    }
}

TEST(ToplevelView, KeysAreNeverZeroAndEventsForUnknownWindowsAreIgnored) {
    ToplevelView view;
    const uint32_t first = view.Add();
    // Zero is never handed out as a key, so it stays free to mean no window.
    EXPECT_NE(first, 0u);
    view.SetTitle(first, "Real");
    view.Remove(first);
    // A late event for a window already closed must not bring it back.
    view.SetPendingTitle(first, "Ghost");
    // The commit follows the pending title because a batch applies only here: without it, a ghost
    // entry made by SetPendingTitle could go unnoticed.
    view.Commit(first);
    view.SetTitle(first, "Ghost");
    view.Remove(first);
    EXPECT_FALSE(view.Find("Ghost"));
    EXPECT_FALSE(view.Find("Real"));
    // The lookups alone would miss an entry without a title; the size shows that the late events
    // left none behind.
    EXPECT_EQ(view.Size(), 0u);
    // A key is not given to the next window, or a late event for the closed one would change the
    // title of the new one.
    EXPECT_NE(view.Add(), first);
}

// With the longest caption at 5 characters.
struct BoundCase {
    const char* what;
    const char* title;  // of the one window
    const char* lookedUp;
    bool found;
};

// The bound counts characters: étés! is 7 bytes but 5 characters and is kept, while Abcde with an
// é after it is 6 characters and is not. A title over the bound must not be found by its first 5
// characters, nor by its whole text.
const BoundCase kBoundCases[] = {
    {"as long as the longest", "Abcde", "abcde", true},
    {"shorter", "Ab", "AB", true},
    {"one longer: its start is not it", "Abcdef", "abcde", false},
    {"much longer", "Abcde and a great deal more", "abcde", false},
    {"characters, not bytes", "\xC3\xA9t\xC3\xA9s!", "\xC3\x89T\xC3\x89S!", true},  // étés! and ÉTÉS!
    {"one letter more, of two bytes", "Abcde\xC3\xA9", "abcde", false},
    {"a stray byte is one character", "\xFF" "abcd", "\xFF" "ABCD", true},
    {"a caption longer than the longest is never there", "Abcdef", "Abcdef", false},
};

TEST(ToplevelView, KeepsNoMoreOfATitleThanCanMatch) {
    for (bool boundFirst : {true, false}) {
        for (const BoundCase& c : kBoundCases) {
            // Set before the windows come, or after (the settings load after the start).
            ToplevelView view;
            if (boundFirst) view.SetLongestCaption(5);
            // The two windows get the same title by the two ways there are, pending with a commit
            // and at once, so the bound is checked on both.
            const uint32_t batch = view.Add();
            view.SetPendingTitle(batch, c.title);
            view.Commit(batch);
            const uint32_t atOnce = view.Add();
            view.SetTitle(atOnce, c.title);
            // Here the titles are already stored whole, and the bound has to reach them as well as
            // those still to come.
            if (!boundFirst) view.SetLongestCaption(5);
            EXPECT_EQ(view.Find(c.lookedUp), c.found) << c.what << (boundFirst ? "" : ", bound set later");
            view.Remove(batch);
            // With the first window gone the answer must not change: a title that fits has a count
            // of 1 left, and one too long is still not found.
            EXPECT_EQ(view.Find(c.lookedUp), c.found) << c.what << ", one window left";
            view.Remove(atOnce);
            EXPECT_FALSE(view.Find(c.lookedUp)) << c.what << ", none left";
        }
    }
}

TEST(ToplevelView, APendingTitleIsCutWhenTheBoundComes) {
    ToplevelView view;
    const uint32_t window = view.Add();
    view.SetPendingTitle(window, "Abcdef");
    // The bound comes between the pending title and its commit, when the 6 characters are held but
    // not yet applied.
    view.SetLongestCaption(5);
    view.Commit(window);
    // Cut to exactly 5 characters, the pending title would pass for this shorter one.
    EXPECT_FALSE(view.Find("Abcde"));
    // The same window then takes a title that fits, so the one too long before it leaves no
    // lasting mark.
    view.SetPendingTitle(window, "Abcde");
    view.Commit(window);
    EXPECT_TRUE(view.Find("abcde"));
}

// --- The list as a source, across its connections ----------------------------

TEST(ToplevelSource, CannotTellUntilTheFirstConnectionIsCurrent) {
    ToplevelSource source;
    source.Live().SetTitle(source.Live().Add(), "Native Foot");
    // The title is already in the live view, yet the answer is Unknown until Follow(): a list
    // still being read cannot prove that a window is absent, so it does not answer for one present
    // either.
    EXPECT_EQ(source.Find("Native Foot"), Presence::Unknown);
    EXPECT_EQ(source.Find("Other"), Presence::Unknown);
    source.Follow();
    EXPECT_EQ(source.Find("native foot"), Presence::Present);
    EXPECT_EQ(source.Find("Other"), Presence::Absent);
}

TEST(ToplevelSource, ALostListKeepsWhatItShowedLastUntilTheNextIsCurrent) {
    ToplevelSource source;
    source.SetLongestCaption(20);
    const uint32_t kept = source.Live().Add();
    source.Live().SetTitle(kept, "Native Foot");
    // This window is never removed. It disappears later only because the next connection does not
    // list it.
    const uint32_t closing = source.Live().Add();
    source.Live().SetTitle(closing, "Closes While Lost");
    source.Follow();

    source.Lose();
    EXPECT_TRUE(source.Lost());
    EXPECT_EQ(source.Find("native foot"), Presence::Present);
    EXPECT_EQ(source.Find("Closes While Lost"), Presence::Present);
    // After a first Follow() a lost list still gives definite answers: a title it did not show is
    // Absent, not Unknown.
    EXPECT_EQ(source.Find("Never Shown"), Presence::Absent);

    // A new connection fills a view of its own, which counts only once current.
    ToplevelView& fresh = source.Live();
    EXPECT_FALSE(fresh.Find("Native Foot"));
    fresh.SetTitle(fresh.Add(), "Native Foot");
    fresh.SetTitle(fresh.Add(), "Came While Lost");
    EXPECT_EQ(source.Find("Came While Lost"), Presence::Absent);
    // An attempt that fails keeps what the list showed, not what it read.
    source.Lose();
    EXPECT_EQ(source.Find("Native Foot"), Presence::Present);
    // The failed attempt's windows are dropped with it, so the next one starts from an empty view.
    // Live() is asked again here, as fresh was obtained before the second Lose().
    EXPECT_FALSE(source.Live().Find("Came While Lost"));

    source.Live().SetTitle(source.Live().Add(), "Native Foot");
    source.Live().SetTitle(source.Live().Add(), "Came While Lost And Much Too Long");
    // From here the new view answers in place of the kept one, so a window that the new connection
    // did not list turns from Present to Absent.
    source.Follow();
    EXPECT_FALSE(source.Lost());
    EXPECT_EQ(source.Find("Native Foot"), Presence::Present);
    EXPECT_EQ(source.Find("Closes While Lost"), Presence::Absent);
    // The new connection's view keeps the bound.
    EXPECT_EQ(source.Find("Came While Lost And "), Presence::Absent);
}

}  // namespace
