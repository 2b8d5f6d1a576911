/*
 * Juggles two views: state_ decides which one answers Find, and longest_ carries the caption bound
 * into each fresh live view.
 */
#include "platform/wayland/toplevel_source.h"

#include <utility>

void ToplevelSource::Follow() {
    state_ = State::Following;
    kept_ = ToplevelView();
}

void ToplevelSource::Lose() {
    // Only a current view replaces the kept one; a connection lost while starting leaves the older
    // titles in place.
    if (state_ == State::Following) kept_ = std::move(live_);
    state_ = State::Lost;
    live_ = ToplevelView();
    live_.SetLongestCaption(longest_);
}

void ToplevelSource::SetLongestCaption(size_t characters) {
    longest_ = characters;
    live_.SetLongestCaption(characters);
    kept_.SetLongestCaption(characters);
}

Presence ToplevelSource::Find(const std::string& title) {
    switch (state_) {
        case State::Starting: return Presence::Unknown;
        case State::Following: return live_.Find(title) ? Presence::Present : Presence::Absent;
        case State::Lost: break;
    }
    return kept_.Find(title) ? Presence::Present : Presence::Absent;
}
