/*
 * Titles arrive as plain copies and are keyed only when Find or SetLongestCaption runs
 * CountChangedTitles. Changed queues a window once until that pass, which turns its title into a
 * caption key and keeps windowsWithKey_ in step with the counted flags. Remove relies on those
 * flags to uncount.
 */
#include "platform/wayland/toplevel_view.h"

#include "text/caption_key.h"
#include "text/utf8.h"

uint32_t ToplevelView::Add() {
    const uint32_t key = nextKey_++;
    // After 4294967295 the counter wraps to 0, which stands for no window, so numbering restarts
    // at 1.
    if (nextKey_ == 0) nextKey_ = 1;
    windows_[key] = Window{};
    return key;
}

// A bound of 5 keeps 6 characters. SIZE_MAX means no bound and is tested first, as adding 1 would
// wrap to 0.
size_t ToplevelView::KeptBytes(const std::string& title) const {
    return longest_ == SIZE_MAX ? title.size() : LengthOfFirstCharacters(title, longest_ + 1);
}

// The key must be in the table: the iterator is used unchecked.
void ToplevelView::Uncount(const std::string& key) {
    auto count = windowsWithKey_.find(key);
    if (--count->second == 0) windowsWithKey_.erase(count);
}

void ToplevelView::SetPendingTitle(uint32_t key, const std::string& title) {
    auto window = windows_.find(key);
    if (window == windows_.end()) return;
    window->second.pendingTitle.assign(title, 0, KeptBytes(title));
    window->second.titlePending = true;
}

void ToplevelView::Commit(uint32_t key) {
    auto found = windows_.find(key);
    if (found == windows_.end()) return;
    Window& window = found->second;
    // A window that never sent a title has the empty one, as on X11.
    if (!window.titlePending && window.hasTitle) return;
    window.titlePending = false;
    window.title.swap(window.pendingTitle);
    window.pendingTitle.clear();
    Changed(key, window);
}

void ToplevelView::SetTitle(uint32_t key, const std::string& title) {
    auto window = windows_.find(key);
    if (window == windows_.end()) return;
    window->second.title.assign(title, 0, KeptBytes(title));
    Changed(key, window->second);
}

void ToplevelView::Changed(uint32_t key, Window& window) {
    window.hasTitle = true;
    if (window.changed) return;
    window.changed = true;
    changed_.push_back(key);
}

void ToplevelView::Remove(uint32_t key) {
    auto window = windows_.find(key);
    if (window == windows_.end()) return;
    if (window->second.counted) Uncount(window->second.key);
    windows_.erase(window);
}

void ToplevelView::CountChangedTitles() {
    for (uint32_t key : changed_) {
        auto found = windows_.find(key);
        if (found == windows_.end()) continue;  // closed since
        Window& window = found->second;
        window.changed = false;
        std::string titleKey = CaptionKey(window.title);
        window.title.clear();
        if (window.counted && window.key == titleKey) continue;
        if (window.counted) Uncount(window.key);
        window.key = std::move(titleKey);
        window.counted = true;
        ++windowsWithKey_[window.key];
    }
    changed_.clear();
}

void ToplevelView::SetLongestCaption(size_t characters) {
    CountChangedTitles();
    longest_ = characters;
    // Counted afresh, since keys that differed may be equal once cut.
    windowsWithKey_.clear();
    for (auto& [key, window] : windows_) {
        // A key has a character for each of its title's.
        window.key.resize(KeptBytes(window.key));
        window.pendingTitle.resize(KeptBytes(window.pendingTitle));
        if (window.counted) ++windowsWithKey_[window.key];
    }
}

bool ToplevelView::Find(const std::string& title) {
    CountChangedTitles();
    // With a bound of 5, a 6-character title could equal the cut key of a longer one, so it is
    // refused before the probe.
    if (longest_ != SIZE_MAX && LengthOfFirstCharacters(title, longest_) < title.size()) return false;
    return windowsWithKey_.count(CaptionKey(title)) != 0;
}
