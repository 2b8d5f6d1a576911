#include "host/caption_index.h"

#include <algorithm>

#include "text/caption_key.h"
#include "text/utf8.h"

namespace {

// Titles looked up are few (the watched captions); a caller that asks for
// ever new ones makes the index forget them all past this many.
constexpr size_t kMaxTitles = 1 << 16;

}  // namespace

void CaptionIndex::Named(Id id, const std::string& caption) {
    Window& window = Renamed(id, true);
    CountReading(window, caption, true);
    Keep(window, caption);
}

void CaptionIndex::Named(Id id, const std::vector<std::string>& readings, bool whole) {
    Window& window = Renamed(id, whole);
    for (const std::string& reading : readings) CountReading(window, reading, whole);
    Keep(window, readings.empty() ? std::string() : readings[0]);
}

CaptionIndex::Window& CaptionIndex::Renamed(Id id, bool whole) {
    Window& window = windows_[id];
    Uncount(window);
    window.cut = !whole;
    return window;
}

// A reading longer than the longest caption, or not read whole, can match
// nothing: it is not counted.
void CaptionIndex::CountReading(Window& window, const std::string& reading, bool whole) {
    if (!whole || (longest_ != SIZE_MAX && CharacterCount(reading) > longest_)) {
        window.cut = true;
        return;
    }
    std::string key = CaptionKey(reading);
    if (std::find(window.keys.begin(), window.keys.end(), key) != window.keys.end()) return;
    ++counts_[key].windows;
    window.keys.push_back(std::move(key));
}

size_t CaptionIndex::KeptLength(const std::string& caption) const {
    return longest_ == SIZE_MAX ? caption.size() : LengthOfFirstCharacters(caption, longest_ + 1);
}

void CaptionIndex::Keep(Window& window, const std::string& caption) {
    window.caption.assign(caption, 0, KeptLength(caption));
}

void CaptionIndex::Gone(Id id) {
    auto window = windows_.find(id);
    if (window == windows_.end()) return;
    Uncount(window->second);
    windows_.erase(window);
}

void CaptionIndex::Uncount(Window& window) {
    for (const std::string& key : window.keys) UncountKey(key);
    window.keys.clear();
}

// One window less has `key`; the count goes once no window has it and no
// title looked up refers to it.
void CaptionIndex::UncountKey(const std::string& key) {
    auto count = counts_.find(key);
    if (--count->second.windows == 0 && count->second.titles == 0) counts_.erase(count);
}

void CaptionIndex::ClearWindows() {
    for (auto& [id, window] : windows_) Uncount(window);
    windows_.clear();
}

void CaptionIndex::Replace(const Listing& listing) {
    ClearWindows();
    for (const auto& [id, caption] : listing) Named(id, caption);
    Back();
}

void CaptionIndex::Lose() {
    // Lost again before it was back: an attempt that failed; what was
    // shown stays, not what the attempt reported.
    if (state_ == State::Current) {
        shownWhenLost_.clear();
        for (const auto& [key, count] : counts_)
            if (count.windows) shownWhenLost_.insert(key);
    }
    // Never current, it showed nothing: it still cannot tell.
    if (everCurrent_) state_ = State::Lost;
    ClearWindows();
}

void CaptionIndex::Awaiting() {
    if (state_ == State::Lost) state_ = State::Starting;
}

void CaptionIndex::Back() {
    state_ = State::Current;
    everCurrent_ = true;
    shownWhenLost_.clear();
}

std::vector<CaptionIndex::Id> CaptionIndex::SetLongestCaption(size_t characters) {
    std::vector<Id> cut;
    if (characters > longest_) {
        for (const auto& [id, window] : windows_)
            if (window.cut) cut.push_back(id);
    } else {
        // Keys longer than the bound match nothing any more.
        for (auto& [id, window] : windows_) {
            for (auto key = window.keys.begin(); key != window.keys.end();) {
                if (CharacterCount(*key) <= characters) {
                    ++key;
                    continue;
                }
                UncountKey(*key);
                key = window.keys.erase(key);
                window.cut = true;
            }
            window.caption.resize(LengthOfFirstCharacters(window.caption, characters + 1));
        }
    }
    longest_ = characters;
    return cut;
}

CaptionIndex::Title& CaptionIndex::TitleOf(const std::string& caption) {
    auto found = titles_.find(caption);
    if (found != titles_.end()) return found->second;
    if (titles_.size() >= kMaxTitles) ForgetTitles();
    std::string key = CaptionKey(caption);
    Count& count = counts_[key];  // a node: its address stays
    ++count.titles;
    return titles_.emplace(caption, Title{&count, std::move(key), CharacterCount(caption)}).first->second;
}

void CaptionIndex::ForgetTitles() {
    for (auto& [caption, title] : titles_) --title.count->titles;
    titles_.clear();
    for (auto count = counts_.begin(); count != counts_.end();)
        count = count->second.windows ? std::next(count) : counts_.erase(count);
}

Presence CaptionIndex::Find(const std::string& caption) {
    const Title& title = TitleOf(caption);
    const bool fits = longest_ == SIZE_MAX || title.characters <= longest_;
    const bool shown = fits && title.count->windows;
    switch (state_) {
        case State::Current: return shown ? Presence::Present : Presence::Absent;
        case State::Starting:
            return shown || (fits && shownWhenLost_.count(title.key)) ? Presence::Present : Presence::Unknown;
        case State::Lost: break;
    }
    return fits && shownWhenLost_.count(title.key) ? Presence::Present : Presence::Absent;
}

CaptionIndex::Listing CaptionIndex::Windows() const {
    Listing listing;
    for (const auto& [id, window] : windows_) listing.emplace_back(id, window.caption);
    std::sort(listing.begin(), listing.end());
    return listing;
}

size_t CaptionIndex::KeptBytes() const {
    size_t bytes = 0;
    for (const auto& [id, window] : windows_) {
        bytes += window.caption.size();
        for (const std::string& key : window.keys) bytes += key.size();
    }
    return bytes;
}
