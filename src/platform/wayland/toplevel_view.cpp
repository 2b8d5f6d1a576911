#include "platform/wayland/toplevel_view.h"

#include "text/caption_key.h"
#include "text/utf8.h"

namespace {

// The bytes of the first `characters` characters of `text` (all of it
// when it has no more).
size_t BytesOfCharacters(const std::string& text, size_t characters) {
    size_t i = 0;
    for (size_t n = 0; n < characters && i < text.size(); ++n) {
        char32_t letter;
        if (!DecodeUtf8(text, i, letter)) ++i;  // a stray byte: one character, as CaptionKey keeps it
    }
    return i;
}

}  // namespace

uint32_t ToplevelView::Add() {
    const uint32_t key = nextKey_++;
    if (nextKey_ == 0) nextKey_ = 1;
    windows_[key] = Window{};
    return key;
}

std::string ToplevelView::Cut(const std::string& title) const {
    if (longest_ == SIZE_MAX) return title;
    return title.substr(0, BytesOfCharacters(title, longest_ + 1));
}

void ToplevelView::Count(const std::string& key, int change) {
    auto count = windowsWithKey_.try_emplace(key, 0).first;
    count->second += change;
    if (count->second == 0) windowsWithKey_.erase(count);
}

void ToplevelView::SetPendingTitle(uint32_t key, const std::string& title) {
    auto window = windows_.find(key);
    if (window == windows_.end()) return;
    window->second.pendingTitle = Cut(title);
    window->second.titlePending = true;
}

void ToplevelView::Commit(uint32_t key) {
    auto window = windows_.find(key);
    if (window == windows_.end()) return;
    // A window that never sent a title has the empty one, as on X11.
    if (!window->second.titlePending && window->second.hasTitle) return;
    window->second.titlePending = false;
    SetTitle(key, window->second.pendingTitle);
    window->second.pendingTitle.clear();
}

void ToplevelView::SetTitle(uint32_t key, const std::string& title) {
    auto found = windows_.find(key);
    if (found == windows_.end()) return;
    Window& window = found->second;
    std::string titleKey = CaptionKey(Cut(title));
    if (window.hasTitle && window.key == titleKey) return;
    if (window.hasTitle) Count(window.key, -1);
    window.key = std::move(titleKey);
    window.hasTitle = true;
    Count(window.key, +1);
}

void ToplevelView::Remove(uint32_t key) {
    auto window = windows_.find(key);
    if (window == windows_.end()) return;
    if (window->second.hasTitle) Count(window->second.key, -1);
    windows_.erase(window);
}

void ToplevelView::SetLongestCaption(size_t characters) {
    longest_ = characters;
    windowsWithKey_.clear();
    for (auto& [key, window] : windows_) {
        // A key has a character for each of its title's.
        window.key = Cut(window.key);
        window.pendingTitle = Cut(window.pendingTitle);
        if (window.hasTitle) Count(window.key, +1);
    }
}

bool ToplevelView::Find(const std::string& title) const {
    if (longest_ != SIZE_MAX && BytesOfCharacters(title, longest_) < title.size()) return false;
    return windowsWithKey_.count(CaptionKey(title)) != 0;
}
