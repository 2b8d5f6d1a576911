#include "platform/wayland/toplevel_view.h"

#include "text/caption_key.h"

uint32_t ToplevelView::Add() {
    const uint32_t key = nextKey_++;
    if (nextKey_ == 0) nextKey_ = 1;
    windows_[key] = Window{};
    return key;
}

void ToplevelView::SetPendingTitle(uint32_t key, const std::string& title) {
    auto window = windows_.find(key);
    if (window == windows_.end()) return;
    window->second.pendingTitle = title;
    window->second.titlePending = true;
}

void ToplevelView::Commit(uint32_t key) {
    auto window = windows_.find(key);
    if (window == windows_.end()) return;
    // A window that never sent a title has the empty one, as on X11.
    if (!window->second.titlePending && window->second.hasTitle) return;
    window->second.titlePending = false;
    SetTitle(key, window->second.pendingTitle);
}

void ToplevelView::SetTitle(uint32_t key, const std::string& title) {
    auto window = windows_.find(key);
    if (window == windows_.end()) return;
    if (window->second.hasTitle && window->second.title == title) return;
    window->second.title = title;
    window->second.key = CaptionKey(title);
    window->second.hasTitle = true;
}

void ToplevelView::Remove(uint32_t key) { windows_.erase(key); }

void ToplevelView::Clear() { windows_.clear(); }

uint32_t ToplevelView::Find(const std::string& title) const {
    const std::string wanted = CaptionKey(title);
    for (const auto& [key, window] : windows_)
        if (window.hasTitle && window.key == wanted) return key;
    return 0;
}

std::vector<std::string> ToplevelView::Titles() const {
    std::vector<std::string> titles;
    for (const auto& [key, window] : windows_)
        if (window.hasTitle) titles.push_back(window.title);
    return titles;
}
