#pragma once
// What one connection's toplevel list reports, fed into the list's caption
// index (host/caption_index.h), which keeps the titles and answers. Pure:
// no Wayland types, so that the rules below are testable without a
// compositor.
//
// The ext and wlr lists send a window's changes as a batch ended by
// `done`, which applies them all at once; wlr also sends `done` again on
// every focus change, so a `done` that brings nothing new changes nothing.
// KDE's list applies each change as it comes (SetTitle). A window that
// never sent a title has the empty one, as on X11; one that has sent
// nothing yet is not in the index.
//
// A title that changes reaches the index at the next Flush (the list does
// it before each lookup), once however often it changed meanwhile: a
// storm of title changes costs a copy each, cut at the longest caption.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/caption_index.h"

class ToplevelView {
public:
    explicit ToplevelView(CaptionIndex& index) : index_(index) {}
    ToplevelView(const ToplevelView&) = delete;
    ToplevelView& operator=(const ToplevelView&) = delete;

    // A new window, with no title yet; returns its key (never 0).
    uint32_t Add();
    // The title that the next Commit of `key` applies.
    void SetPendingTitle(uint32_t key, const std::string& title);
    void Commit(uint32_t key);
    // Applies a title at once.
    void SetTitle(uint32_t key, const std::string& title);
    void Remove(uint32_t key);

    // Hands the titles applied since the last Flush to the index.
    void Flush();
    // Forgets every window, for the next connection (the index is told
    // apart, by the list).
    void Clear();
    size_t Size() const { return windows_.size(); }

private:
    struct Window {
        std::string title;         // applied since the last Flush, cut to the bound
        std::string pendingTitle;  // cut to the bound
        bool titlePending = false;
        bool hasTitle = false;
        bool changed = false;  // title to be handed to the index
    };

    void Changed(uint32_t key, Window& window);

    CaptionIndex& index_;
    uint32_t nextKey_ = 1;
    std::unordered_map<uint32_t, Window> windows_;
    std::vector<uint32_t> changed_;  // windows whose title changed since the last Flush
};
