#pragma once
// The compositor's toplevel windows and their titles, as the events of a
// toplevel list report them, and the lookup by title. Pure: no Wayland
// types, so that the rules below are testable without a compositor.
//
// The ext and wlr lists send a window's changes as a batch ended by
// `done`, which applies them all at once; wlr also sends `done` again on
// every focus change, so a `done` that brings nothing new changes nothing.
// KDE's list applies each change as it comes (SetTitle).
//
// The titles are kept as their caption keys (text/caption_key.h), each with
// the number of windows that have it, so a lookup is one probe of a hash
// table and a window that closes leaves at once. A title that changes is
// keyed at the next lookup, once however often it changed meanwhile: a
// storm of title changes costs a copy each. A title longer than the
// longest caption looked up matches nothing, so the view keeps at most
// that many characters of it, and one more that tells it apart.
#include <cstddef>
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

    // The longest caption that Find is asked for, in characters (a
    // well-formed UTF-8 letter or a stray byte each). Set once the
    // captions are known; until then titles are kept whole. Titles kept
    // already are cut to it; a bound above one in force applies to the
    // titles that arrive from then on.
    void SetLongestCaption(size_t characters);

    // Whether a window's whole title equals `title`, letter case ignored.
    bool Find(const std::string& title);
    size_t Size() const { return windows_.size(); }

private:
    struct Window {
        std::string title;         // applied since the last lookup, cut to the bound
        std::string key;           // of the title applied before, counted
        std::string pendingTitle;  // cut to the bound
        bool titlePending = false;
        bool hasTitle = false;
        bool changed = false;  // title to be keyed
        bool counted = false;  // key in windowsWithKey_
    };

    // How many bytes of `title` the view keeps: its first longest_ + 1 characters.
    size_t KeptBytes(const std::string& title) const;
    void Uncount(const std::string& key);
    void Changed(uint32_t key, Window& window);
    void CountChangedTitles();

    uint32_t nextKey_ = 1;
    size_t longest_ = SIZE_MAX;
    std::unordered_map<uint32_t, Window> windows_;
    std::unordered_map<std::string, uint32_t> windowsWithKey_;
    std::vector<uint32_t> changed_;  // windows whose title changed since the last lookup
};
