// The rules of the caption index that every source of windows feeds: how
// it counts windows by caption key, how far it keeps a caption, and what
// a lookup answers in each state of its freshness.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/caption_index.h"

namespace {

constexpr Presence P = Presence::Present;
constexpr Presence A = Presence::Absent;
// Unknown is expected only while the index is not current and no window it has or had shown
// answers to the caption.
constexpr Presence U = Presence::Unknown;

struct Case {
    const char* what;
    // The lambdas capture nothing, so the same table can run twice, each time on a fresh index.
    std::function<void(CaptionIndex&)> events;
    const char* lookedUp;
    Presence answer;
};

// Each case runs on an index that is current with one unrelated window,
// which must stay found whatever the case does.
const Case kCases[] = {
    {"a window's caption", [](CaptionIndex& i) { i.Named(1, "Native Foot"); }, "Native Foot", P},
    {"letter case ignored", [](CaptionIndex& i) { i.Named(1, "Café Société"); }, "CAFÉ SOCIÉTÉ", P},
    {"whole caption only", [](CaptionIndex& i) { i.Named(1, "Native Foot"); }, "Native", A},
    {"nothing reported", [](CaptionIndex&) {}, "Native Foot", A},
    {"the empty caption", [](CaptionIndex& i) { i.Named(1, ""); }, "", P},
    {"renamed: the old caption leaves",
     [](CaptionIndex& i) { i.Named(1, "Loading"); i.Named(1, "Native Foot"); }, "loading", A},
    {"renamed into the one looked for",
     [](CaptionIndex& i) { i.Named(1, "Loading"); i.Named(1, "Native Foot"); }, "native foot", P},
    {"gone", [](CaptionIndex& i) { i.Named(1, "Native Foot"); i.Gone(1); }, "Native Foot", A},
    {"gone twice, or never known, changes nothing",
     [](CaptionIndex& i) { i.Named(1, "Native Foot"); i.Gone(2); i.Gone(2); }, "Native Foot", P},
    {"two windows of one key, one goes",
     [](CaptionIndex& i) { i.Named(1, "Term"); i.Named(2, "TERM"); i.Gone(1); }, "term", P},
    {"two windows of one key, both go",
     [](CaptionIndex& i) { i.Named(1, "Term"); i.Named(2, "term"); i.Gone(1); i.Gone(2); }, "term", A},
    {"two windows of one key, one renamed",
     [](CaptionIndex& i) { i.Named(1, "Term"); i.Named(2, "Term"); i.Named(2, "Else"); }, "term", P},
    {"a rename that changes only the case keeps the count",
     [](CaptionIndex& i) { i.Named(1, "Term"); i.Named(1, "TERM"); i.Named(1, "TERM"); i.Gone(1); }, "term", A},
    {"a window answers to each reading",
     [](CaptionIndex& i) { i.Named(1, {"Caf\xC3\xA9", "Caf\xC3\x83\xC2\xA9"}, true); }, "caf\xC3\x83\xC2\xA9", P},
    {"its readings leave with it",
     [](CaptionIndex& i) { i.Named(1, {"One", "Two"}, true); i.Named(1, "Three"); }, "two", A},
    {"a listing replaces every window",
     [](CaptionIndex& i) { i.Named(1, "Old"); i.Replace({{3, "Third"}}); }, "old", A},
    {"a listing's windows", [](CaptionIndex& i) { i.Replace({{3, "Third"}}); }, "THIRD", P},
    // The longest caption at 5 characters, set before the windows or after.
    {"as long as the longest", [](CaptionIndex& i) { i.SetLongestCaption(5); i.Named(1, "Abcde"); }, "ABCDE", P},
    {"one longer: its start is not it",
     [](CaptionIndex& i) { i.SetLongestCaption(5); i.Named(1, "Abcdef"); }, "abcde", A},
    {"longer than the longest, looked up", [](CaptionIndex& i) { i.SetLongestCaption(5); i.Named(1, "Abcdef"); },
     "abcdef", A},
    {"cut when the bound comes", [](CaptionIndex& i) { i.Named(1, "Abcdef"); i.SetLongestCaption(5); }, "abcde", A},
    {"kept when the bound comes", [](CaptionIndex& i) { i.Named(1, "Abcde"); i.SetLongestCaption(5); }, "abcde", P},
    {"characters, not bytes", [](CaptionIndex& i) { i.SetLongestCaption(5); i.Named(1, "\xC3\xA9t\xC3\xA9s!"); },
     "\xC3\x89T\xC3\x89S!", P},
    {"a stray byte is one character", [](CaptionIndex& i) { i.SetLongestCaption(5); i.Named(1, "\xFF" "abcd"); },
     "\xFF" "ABCD", P},
    {"a caption read only in part matches nothing",
     [](CaptionIndex& i) { i.Named(1, {"Abc"}, false); }, "abc", A},
    // Freshness, from the current index of every case.
    {"lost: what it showed stays", [](CaptionIndex& i) { i.Named(1, "Shown"); i.Lose(); }, "shown", P},
    {"lost: the rest is absent", [](CaptionIndex& i) { i.Lose(); }, "Other", A},
    {"lost: windows gone meanwhile stay",
     [](CaptionIndex& i) { i.Named(1, "Shown"); i.Lose(); i.Gone(1); }, "shown", P},
    {"lost: windows that come meanwhile are unseen",
     [](CaptionIndex& i) { i.Lose(); i.Named(2, "Came While Lost"); }, "came while lost", A},
    {"an attempt that fails keeps what was shown",
     [](CaptionIndex& i) { i.Named(1, "Shown"); i.Lose(); i.Named(2, "Attempt"); i.Lose(); }, "shown", P},
    {"an attempt that fails forgets what it reported",
     [](CaptionIndex& i) { i.Lose(); i.Named(2, "Attempt"); i.Lose(); i.Back(); }, "attempt", A},
    {"back: the new windows answer",
     [](CaptionIndex& i) { i.Named(1, "Shown"); i.Lose(); i.Named(2, "New"); i.Back(); }, "new", P},
    {"back: what was shown no longer stands",
     [](CaptionIndex& i) { i.Named(1, "Shown"); i.Lose(); i.Named(2, "New"); i.Back(); }, "shown", A},
    {"awaiting: what it showed stays", [](CaptionIndex& i) { i.Named(1, "Shown"); i.Lose(); i.Awaiting(); },
     "shown", P},
    {"awaiting: the rest cannot be told", [](CaptionIndex& i) { i.Lose(); i.Awaiting(); }, "other", U},
    {"awaiting: windows that come meanwhile are there",
     [](CaptionIndex& i) { i.Lose(); i.Awaiting(); i.Named(2, "Came"); }, "came", P},
    {"awaiting, then lost again: the rest is absent",
     [](CaptionIndex& i) { i.Named(1, "Shown"); i.Lose(); i.Awaiting(); i.Lose(); }, "other", A},
    {"awaiting, then lost again: what it showed stays",
     [](CaptionIndex& i) { i.Named(1, "Shown"); i.Lose(); i.Awaiting(); i.Named(2, "Came"); i.Lose(); }, "shown", P},
    {"current needs no awaiting", [](CaptionIndex& i) { i.Awaiting(); }, "other", A},
    {"back by a listing", [](CaptionIndex& i) { i.Named(1, "Shown"); i.Lose(); i.Replace({{2, "New"}}); }, "shown",
     A},
};

TEST(CaptionIndex, CountsCaptionsByKeyKeepsNoMoreThanCanMatchAndAnswersByItsFreshness) {
    // Looked up after every event, or only at the end: a title's key and
    // count, kept from its first lookup, follow what comes after.
    for (bool lookUpFirst : {false, true}) {
        for (const Case& c : kCases) {
            CaptionIndex index;
            // A listing reports every window at once, so it makes the index current; without it
            // the "nothing reported" case would answer Unknown instead of Absent. Id 100 lies
            // apart from the ids 1 to 3 that the cases use, so no case renames or removes the elk
            // by accident.
            index.Replace({{100, "Elk"}});
            // Its answer does not matter here. The call makes the index meet the title before the
            // events, so that a count it keeps for "term", say, has to follow both windows coming
            // and one going.
            if (lookUpFirst) index.Find(c.lookedUp);
            c.events(index);
            EXPECT_EQ(index.Find(c.lookedUp), c.answer) << c.what << (lookUpFirst ? ", looked up first" : "");
            // The elk must be found while the index still has window 100, and also while the index
            // is not current, because what it showed when current stands until it is back. It may
            // be missing only in a current index that was filled anew without it, as after
            // Replace({{3, "Third"}}) or after Lose, Named and Back.
            if (index.Has(100) || index.Freshness() != CaptionIndex::State::Current) {
                EXPECT_EQ(index.Find("ELK"), P) << c.what;
            }
        }
    }
}

// This index starts without a listing. A window it was told of is a sure Present, but a caption it
// lacks may belong to a window not reported yet, so the answer is Unknown until Back.
TEST(CaptionIndex, CannotTellUntilTheSourceHasReportedEveryWindow) {
    CaptionIndex index;
    index.Named(1, "Early");
    EXPECT_EQ(index.Find("early"), P) << "a window it has is there";
    EXPECT_EQ(index.Find("Other"), U);
    index.Lose();
    EXPECT_EQ(index.Find("early"), U) << "lost before it was current, it showed nothing";
    // Lose dropped the first report, so the source has to name window 1 again before Back declares
    // the reports complete.
    index.Named(1, "Early");
    index.Back();
    EXPECT_EQ(index.Find("early"), P);
    EXPECT_EQ(index.Find("Other"), A);
}

// Only the start of a cut caption is kept, so a wider bound cannot restore it. SetLongestCaption
// therefore returns the ids whose captions the source has to read again.
TEST(CaptionIndex, AWiderBoundNamesTheCutCaptionsToReadAgain) {
    CaptionIndex index;
    index.SetLongestCaption(5);
    index.Named(1, "Abcdefgh");
    // The false says that the caption was read only in part, so window 2 needs another reading
    // whatever the bound was.
    index.Named(2, {"Abcdefghij"}, false);
    // Five characters fit the bound of 5 exactly; the bound of 4 on the next line is what cuts
    // this one.
    index.Named(3, "Short");
    EXPECT_EQ(index.SetLongestCaption(4), std::vector<CaptionIndex::Id>{}) << "narrower: nothing to read";
    std::vector<CaptionIndex::Id> again = index.SetLongestCaption(20);
    // The order of the returned ids is no part of the rule, so they are sorted before they are
    // compared.
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, (std::vector<CaptionIndex::Id>{1, 2, 3})) << "Short was cut at the bound of 4";
    // Named under the bound of 20, the eight characters are now kept whole and can match. Windows
    // 2 and 3 are not read again, and the lookup below does not need them.
    index.Named(1, "Abcdefgh");
    index.Back();
    EXPECT_EQ(index.Find("abcdefgh"), P);
}

TEST(CaptionIndex, KeepsNoMoreOfACaptionThanCanMatch) {
    CaptionIndex index;
    // 1 << 18 is 262144 bytes, or 256 KiB, so three such captions make the 768 KiB named below.
    const std::string huge(1 << 18, 'x');
    index.Replace({{1, huge}, {2, huge + "y"}});
    // Windows 1 and 2 are held whole when the bound arrives and must be cut then; window 3 comes
    // later and must be cut on the way in.
    index.SetLongestCaption(10);
    index.Named(3, huge);
    EXPECT_LT(index.KeptBytes(), 100u) << "of 768 KiB of captions";
    // Ten characters are within the bound, so this title could match a real caption. It equals the
    // start of all three cut ones, and must still be absent.
    EXPECT_EQ(index.Find(huge.substr(0, 10)), A);
    EXPECT_EQ(index.Find(huge.substr(0, 11)), A) << "what is kept of a cut caption matches nothing";
}

TEST(CaptionIndex, TitlesLookedUpNeverKeepACountOfWindowsThatWent) {
    // Many titles, more than it remembers, among windows that come and go.
    CaptionIndex index;
    // Back with nothing reported makes an empty index current, so titles that went answer Absent
    // and not Unknown.
    index.Back();
    for (CaptionIndex::Id n = 0; n < 70000; ++n) {
        const std::string title = "T" + std::to_string(n);
        // Ids 0, 1 and 2 are used in turn, and the listing at every third step empties the index
        // before they come round again. T3 thus arrives as a new window 0, not as a rename of T0.
        index.Named(n % 3, title);
        EXPECT_EQ(index.Find(title), P) << n;
        if (n % 3 == 2) index.Replace({});
        // This title was looked up as present three steps ago and its window has gone since: at n
        // = 5 it is T2, dropped by the empty listing at n = 2. A count remembered from the first
        // lookup would answer Present. For the first three n the title was never named.
        EXPECT_EQ(index.Find("T" + std::to_string(n - 3)), A) << n;
    }
}

}  // namespace
