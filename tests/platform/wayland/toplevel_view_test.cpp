// What the Wayland view feeds its caption index from the events of a
// toplevel list: titles applied at done or at once, windows that close,
// and no more of a title than can match. (The index's own rules, counting
// and freshness, are tested with it.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/caption_index.h"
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

// A list that has reported its windows: its index is current.
struct Fixture {
    Fixture() { index.Back(); }
    bool Found(const std::string& title) {
        view.Flush();
        return index.Find(title) == Presence::Present;
    }
    CaptionIndex index;
    ToplevelView view{index};
};

TEST(ToplevelView, FeedsTheTitlesThatAListApplies) {
    // Titles reach the index at a lookup: looked up after every event, or only at the end.
    for (bool lookUpEachTime : {false, true}) {
        for (const ViewCase& c : kViewCases) {
            Fixture list;
            list.view.SetTitle(list.view.Add(), "Unrelated");
            const uint32_t a = list.view.Add();
            const uint32_t b = list.view.Add();
            for (const Event& event : c.events) {
                Apply(list.view, a, b, event);
                if (lookUpEachTime) list.Found(c.lookedUp);
            }
            EXPECT_EQ(list.Found(c.lookedUp), c.found) << c.what << (lookUpEachTime ? ", looked up each time" : "");
            EXPECT_TRUE(list.Found("unrelated")) << c.what;
        }
    }
}

TEST(ToplevelView, KeysAreNeverZeroAndEventsForUnknownWindowsAreIgnored) {
    Fixture list;
    ToplevelView& view = list.view;
    const uint32_t first = view.Add();
    EXPECT_NE(first, 0u);
    view.SetTitle(first, "Real");
    view.Remove(first);
    // A late event for a window already closed must not bring it back.
    view.SetPendingTitle(first, "Ghost");
    view.Commit(first);
    view.SetTitle(first, "Ghost");
    view.Remove(first);
    EXPECT_FALSE(list.Found("Ghost"));
    EXPECT_FALSE(list.Found("Real"));
    EXPECT_EQ(view.Size(), 0u);
    EXPECT_EQ(list.index.Size(), 0u);
    EXPECT_NE(view.Add(), first);
}

TEST(ToplevelView, APendingTitleIsCutWhenItIsApplied) {
    Fixture list;
    const uint32_t window = list.view.Add();
    list.view.SetPendingTitle(window, "Abcdef");
    list.index.SetLongestCaption(5);
    list.view.Commit(window);
    EXPECT_FALSE(list.Found("Abcde"));
    const std::string huge(1 << 18, 'x');
    list.view.SetPendingTitle(window, huge);
    list.view.Commit(window);
    list.view.SetPendingTitle(window, huge);
    EXPECT_FALSE(list.Found(huge.substr(0, 5)));
    EXPECT_LT(list.index.KeptBytes(), 100u);
    list.view.SetPendingTitle(window, "Abcde");
    list.view.Commit(window);
    EXPECT_TRUE(list.Found("abcde"));
}

}  // namespace
