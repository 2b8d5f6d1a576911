#pragma once
// One Wayland window list as a source of windows (host/window_presence.h),
// across the connections that follow it. Pure, like the view.
//
// A connection fills the live view. Until the first one is current (the
// list's windows all reported), the source cannot tell. Once lost, it
// keeps the view as the list showed it last: those titles are Present,
// every other Absent (for the other sources to decide), however the live
// view of a new connection fills meanwhile, until that one is current and
// its view replaces the kept one.
#include <cstddef>
#include <string>

#include "host/window_presence.h"
#include "platform/wayland/toplevel_view.h"

class ToplevelSource {
public:
    // The view that the connection under way fills.
    ToplevelView& Live() { return live_; }
    // The connection under way is current: its view answers.
    void Follow();
    // The connection is lost: its view is kept as it was, and the next
    // connection fills a new one.
    void Lose();
    bool Following() const { return state_ == State::Following; }
    bool Lost() const { return state_ == State::Lost; }

    // ToplevelView::SetLongestCaption, for the views of every connection.
    void SetLongestCaption(size_t characters);

    Presence Find(const std::string& title);

private:
    enum class State { Starting, Following, Lost };

    State state_ = State::Starting;
    size_t longest_ = SIZE_MAX;
    ToplevelView live_;
    ToplevelView kept_;
};
