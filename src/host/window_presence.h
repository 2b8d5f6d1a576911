#pragma once
// What a source of windows says of a caption. A cycle starts a program only
// on Absent, so a source says Absent only from a view that it keeps current;
// a source that cannot tell (not yet synchronised, not answering) says
// Unknown. A source that has lost its desktop (a list whose compositor
// dropped it) vouches only for what it showed last: Present for those
// captions, and Absent for the rest, which the other sources decide.
#include <initializer_list>

enum class Presence { Absent, Present, Unknown };

// The desktop's answer from its sources' answers: Present if any source
// sees the caption; else Unknown if any cannot tell; else Absent.
Presence CombinePresence(std::initializer_list<Presence> answers);
