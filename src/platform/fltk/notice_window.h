#pragma once
// A notice beside Form1: a window of its own that neither blocks nor ends
// the program; it closes with OK (or the window manager's close) and
// deletes itself then.
#include <string>

void ShowNoticeWindow(const std::string& title, const std::string& text);
