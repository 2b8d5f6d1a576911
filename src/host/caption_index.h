#pragma once
// The windows of one source and their captions, as the source's events
// report them, and what a lookup by caption answers (window_presence.h).
// Every source of windows (the X11 view, each Wayland list, the GNOME
// extension's list, the Windows snapshot) feeds one of these and lets it
// answer; the source only turns its system's events into the calls below.
//
// Captions are counted by their key (text/caption_key.h), each with the
// number of windows that have it, so a lookup is one probe of a hash table
// and a window that goes leaves at once. A lookup folds the case of a title
// once: later lookups of the same title find its key, and its count, in
// one probe, with no clock read and no system call.
//
// What other programs put in their captions cannot fill Tolvane's memory:
// a caption longer than the longest caption looked up matches nothing, so
// the index keeps at most that many characters of it, plus one.
//
// One freshness state decides what a caption that no window has means:
//   Starting  the source has not yet reported every window: Unknown (a
//             caption that a window already has is Present);
//   Current   the source follows its system: Absent;
//   Lost      the source has lost its system: the captions that the index
//             showed when it was lost stay Present, every other is Absent
//             (the other sources decide), however the windows of a new
//             connection fill the index meanwhile, until it is Back.
// A source whose system says that it is there again, its windows to come
// (Awaiting), is Starting once more, the captions it showed still Present.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/window_presence.h"

class CaptionIndex {
public:
    using Id = uint64_t;
    using Listing = std::vector<std::pair<Id, std::string>>;  // window and caption
    enum class State { Starting, Current, Lost };

    CaptionIndex() = default;
    CaptionIndex(const CaptionIndex&) = delete;
    CaptionIndex& operator=(const CaptionIndex&) = delete;

    // --- What the source reports ---
    // A window appeared or was renamed: its caption now.
    void Named(Id window, const std::string& caption);
    // The same, for a window whose caption has several readings (it
    // answers to each); `whole`: false when the source read only the start
    // of it, which is longer than the longest caption.
    void Named(Id window, const std::vector<std::string>& readings, bool whole);
    void Gone(Id window);
    // Every window the source has, replacing what the index held: Current.
    void Replace(const Listing& windows);
    // The source lost its system: what the index shows is kept, and the
    // windows reported from now on fill it anew, unseen until Back.
    void Lose();
    // The source's system is there again and its windows are on their
    // way: until Back, a caption it does not show cannot be told.
    void Awaiting();
    // The source follows its system again (or for the first time): its
    // windows reported since it was lost answer.
    void Back();

    // A caption longer than `characters` matches nothing; until it is set,
    // captions are kept whole. Returns the windows whose captions were cut
    // before and may match now, for a source that can read them again.
    std::vector<Id> SetLongestCaption(size_t characters);
    size_t LongestCaption() const { return longest_; }
    // How many bytes of `caption` it keeps: its first LongestCaption() + 1
    // characters, which tell whether it matches.
    size_t KeptLength(const std::string& caption) const;

    // Whether a window's whole caption equals `caption`, case ignored.
    Presence Find(const std::string& caption);

    State Freshness() const { return state_; }
    bool Has(Id window) const { return windows_.count(window) != 0; }
    size_t Size() const { return windows_.size(); }
    // Windows and their captions (cut), by id; for tests and benchmarks.
    Listing Windows() const;
    // The bytes of the captions and keys it keeps, for tests.
    size_t KeptBytes() const;

private:
    // Windows of one key; kept while a title in titles_ refers to it, so
    // that a title's lookup stays one probe.
    struct Count {
        size_t windows = 0;
        size_t titles = 0;
    };
    struct Window {
        std::string caption;             // cut after longest_ + 1 characters
        std::vector<std::string> keys;   // counted, each within longest_ characters
        bool cut = false;                // a reading was longer than longest_
    };
    struct Title {
        Count* count;
        std::string key;
        size_t characters;
    };

    Window& Renamed(Id id, bool whole);
    void CountReading(Window& window, const std::string& reading, bool whole);
    void Keep(Window& window, const std::string& caption);
    void Uncount(Window& window);
    void UncountKey(const std::string& key);
    void ClearWindows();
    void ForgetTitles();
    Title& TitleOf(const std::string& caption);

    State state_ = State::Starting;
    bool everCurrent_ = false;
    size_t longest_ = SIZE_MAX;
    std::unordered_map<Id, Window> windows_;
    std::unordered_map<std::string, Count> counts_;      // key → windows with it
    std::unordered_map<std::string, Title> titles_;      // looked up → its key
    std::unordered_set<std::string> shownWhenLost_;      // keys, until Back
};
