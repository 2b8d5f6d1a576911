#pragma once
// Text broken into lines that fit a width, for the windows whose text
// Tolvane lays out itself (the boxes and the notice).
#include <cstddef>
#include <functional>
#include <string>

// How wide a line of text is drawn, in pixels.
using LineWidth = std::function<int(const std::string& line)>;

// `text` in lines no wider than `maxWidth`: broken at a space (which goes),
// and inside a word only where the word alone is wider than a line (a path
// without spaces), between two characters. Its own line ends (LF) stay.
// At most `maxLines` lines: where the text needs more, the last one shown
// ends with "…", still within `maxWidth`. Lines are joined with LF.
std::string WrapText(const std::string& text, int maxWidth, size_t maxLines, const LineWidth& width);
