#pragma once
// The windows that Tolvane's GNOME Shell extension shows, as its listing
// and its signals report them, and the lookup by caption. Pure: no bus
// types, so that the rules below are testable without a bus.
//
// A hash table keyed by the caption's key (text/caption_key.h) counts the
// windows of each title, so a lookup is one probe however many windows
// the desktop has.
//
// What a lookup answers follows the extension's bus name:
//   - an owner whose listing has arrived: Present or Absent;
//   - no owner yet, or an owner whose listing has not arrived: Unknown
//     (captions still kept from an owner before it stay Present);
//   - an owner that went away after its listing: the captions it showed
//     stay Present until it returns, the rest are Absent.
// X11 clients (XWayland's windows) are the X11 view's to answer for: the
// view keeps none of them, so it neither vouches for them while the owner
// is away nor answers for them while it is there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/window_presence.h"

class WindowTitleView {
public:
    struct Window {
        uint64_t id;
        std::string title;
        bool x11Client = false;  // a window of XWayland
    };
    using Listing = std::vector<Window>;

    // The bus name got an owner: its listing is awaited.
    void OwnerCame();
    // The owner's listing: every window it has, replacing what the view held.
    void Listed(const Listing& windows);
    // A window that appeared or changed its title; one that closed.
    void Changed(uint64_t id, const std::string& title, bool x11Client = false);
    void Closed(uint64_t id);
    // The owner went away.
    void OwnerGone();

    // A caption longer than `characters` matches nothing: the view keeps
    // the keys of at most that many characters plus one (the rest of a
    // title is left out, also of the titles it holds already).
    void SetLongestCaption(size_t characters);

    Presence Find(const std::string& caption) const;
    // Whether the owner's listing has arrived (and the owner is still there).
    bool Current() const { return state_ == State::Current; }
    size_t Size() const { return windows_.size(); }
    // The bytes of the keys it keeps, for tests.
    size_t KeptBytes() const;

private:
    enum class State { Waiting, Current, Kept };

    std::string Kept(const std::string& key) const;
    void Count(const std::string& key);
    void Uncount(const std::string& key);

    State state_ = State::Waiting;
    bool everListed_ = false;
    size_t longest_ = SIZE_MAX;
    std::unordered_map<uint64_t, std::string> windows_;  // id → key of its title
    std::unordered_map<std::string, int> counts_;        // key → windows with it
};
