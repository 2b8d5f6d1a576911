#include "platform/wayland/toplevel_view.h"

uint32_t ToplevelView::Add() {
    const uint32_t key = nextKey_++;
    // After 4294967295 the counter wraps to 0, which stands for no window, so numbering restarts
    // at 1.
    if (nextKey_ == 0) nextKey_ = 1;
    windows_[key] = Window{};
    return key;
}

void ToplevelView::SetPendingTitle(uint32_t key, const std::string& title) {
    auto window = windows_.find(key);
    if (window == windows_.end()) return;
    window->second.pendingTitle.assign(title, 0, index_.KeptLength(title));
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
    window->second.title.assign(title, 0, index_.KeptLength(title));
    Changed(key, window->second);
}

void ToplevelView::Changed(uint32_t key, Window& window) {
    window.hasTitle = true;
    if (window.changed) return;
    window.changed = true;
    changed_.push_back(key);
}

void ToplevelView::Remove(uint32_t key) {
    if (!windows_.erase(key)) return;
    index_.Gone(key);
}

void ToplevelView::Flush() {
    for (uint32_t key : changed_) {
        auto found = windows_.find(key);
        if (found == windows_.end()) continue;  // closed since
        Window& window = found->second;
        window.changed = false;
        // A title cut to the bound is still longer than it: it matches nothing.
        index_.Named(key, window.title);
        window.title.clear();
        window.title.shrink_to_fit();
    }
    changed_.clear();
}

void ToplevelView::Clear() {
    windows_.clear();
    changed_.clear();
}
