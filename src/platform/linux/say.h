#pragma once
// What Tolvane says on standard error, beside its boxes and its log: one
// line "Tolvane: <line>", flushed at once so that it comes before whatever
// happens next (a box, an end).
#include <string>

void Say(const std::string& line);
