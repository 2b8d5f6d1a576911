#pragma once
// The compositor's toplevel windows and their titles, as the events of a
// toplevel list report them, and the lookup by title. Pure: no Wayland
// types, so that the rules below are testable without a compositor.
//
// The ext and wlr lists send a window's changes as a batch ended by
// `done`, which applies them all at once; wlr also sends `done` again on
// every focus change, so a `done` that brings nothing new changes nothing.
// KDE's list applies each change as it comes (SetTitle).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class ToplevelView {
public:
    // A new window, with no title yet; returns its key (never 0).
    uint32_t Add();
    // The title that the next Commit of `key` applies.
    void SetPendingTitle(uint32_t key, const std::string& title);
    void Commit(uint32_t key);
    // Applies a title at once.
    void SetTitle(uint32_t key, const std::string& title);
    void Remove(uint32_t key);
    void Clear();

    // The key of a window whose whole title equals `title`, letter case
    // ignored (text/caption_key.h); 0 when there is none.
    uint32_t Find(const std::string& title) const;
    // The titles of the windows that have one, in no particular order.
    std::vector<std::string> Titles() const;
    size_t Size() const { return windows_.size(); }

private:
    struct Window {
        std::string title;          // as applied
        std::string key;            // CaptionKey(title)
        std::string pendingTitle;
        bool titlePending = false;
        bool hasTitle = false;
    };

    uint32_t nextKey_ = 1;
    std::unordered_map<uint32_t, Window> windows_;
};
