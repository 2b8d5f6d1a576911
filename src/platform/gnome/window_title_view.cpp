#include "platform/gnome/window_title_view.h"

#include "text/caption_key.h"
#include "text/utf8.h"

void WindowTitleView::OwnerCame() { state_ = State::Waiting; }

void WindowTitleView::Listed(const Listing& windows) {
    windows_.clear();
    counts_.clear();
    for (const Window& window : windows) Changed(window.id, window.title, window.x11Client);
    state_ = State::Current;
    everListed_ = true;
}

void WindowTitleView::Changed(uint64_t id, const std::string& title, bool x11Client) {
    if (x11Client) return Closed(id);
    std::string key = Kept(CaptionKey(title));
    auto [window, added] = windows_.try_emplace(id);
    if (!added) {
        if (window->second == key) return;
        Uncount(window->second);
    }
    Count(key);
    window->second = std::move(key);
}

// A key has a character for each of its title's (a stray byte is one), so
// its first characters are the key of the title's first characters.
std::string WindowTitleView::Kept(const std::string& key) const {
    if (longest_ == SIZE_MAX) return key;
    // One character beyond the limit is kept so that a cut key cannot equal a permitted caption:
    // with a limit of 5, "abcdefgh" is held as "abcdef" and does not match "abcde".
    return key.substr(0, LengthOfFirstCharacters(key, longest_ + 1));
}

void WindowTitleView::SetLongestCaption(size_t characters) {
    longest_ = characters;
    for (auto& [id, key] : windows_) {
        std::string kept = Kept(key);
        if (kept == key) continue;
        Uncount(key);
        Count(kept);
        key = std::move(kept);
    }
}

size_t WindowTitleView::KeptBytes() const {
    size_t bytes = 0;
    for (const auto& [id, key] : windows_) bytes += key.size();
    return bytes;
}

void WindowTitleView::Closed(uint64_t id) {
    auto window = windows_.find(id);
    if (window == windows_.end()) return;
    Uncount(window->second);
    windows_.erase(window);
}

void WindowTitleView::OwnerGone() { state_ = everListed_ ? State::Kept : State::Waiting; }

Presence WindowTitleView::Find(const std::string& caption) const {
    if (counts_.count(CaptionKey(caption))) return Presence::Present;
    return state_ == State::Waiting ? Presence::Unknown : Presence::Absent;
}

void WindowTitleView::Count(const std::string& key) { ++counts_[key]; }

void WindowTitleView::Uncount(const std::string& key) {
    auto count = counts_.find(key);
    // The key must have been counted before, since the lookup result is used unchecked. A count of
    // zero has to be erased, because Find tests only whether the key exists.
    if (--count->second == 0) counts_.erase(count);
}
