/*
 * Settles the combined answer in one pass that stops at the first Present; an empty list gives
 * Absent.
 */
#include "host/window_presence.h"

Presence CombinePresence(std::initializer_list<Presence> answers) {
    Presence combined = Presence::Absent;
    for (Presence answer : answers) {
        if (answer == Presence::Present) return Presence::Present;
        if (answer == Presence::Unknown) combined = Presence::Unknown;
    }
    return combined;
}
