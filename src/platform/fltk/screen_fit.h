#pragma once
// The text of a window that Tolvane lays out itself (a box, the notice),
// fitted to the screen it shows on: the work area of the screen under the
// mouse, where FLTK places a box, less room for the window manager's
// frame.
#include <string>

// `text` wrapped (wrap_text.h) in FLTK's current font, at most
// `widestLine` pixels wide, so that a window `chromeWidth` × `chromeHeight`
// pixels larger than its text fits on that screen; returned as a label
// (fltk_text.h), to be shown as it is.
std::string FitOnScreen(const std::string& text, int widestLine, int chromeWidth, int chromeHeight);

// How wide and high FLTK draws a label in its current font.
void MeasureLabel(const std::string& label, int& width, int& height);
