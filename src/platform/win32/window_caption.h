#pragma once
// A window's caption as the system keeps it, the text that ::FindWindowW
// compares. InternalGetWindowText sends the window no message (unlike
// GetWindowTextW), so a hung program cannot hold us up.
//
// Read up to a bound: a caption longer than every watched title matches
// none of them, so whatever other programs put in their captions, no more
// of one is read, or kept, than the longest title and one unit more.
#include "platform/win32/windows_api.h"

#include <cstddef>
#include <string>
#include <vector>

class CaptionReader {
public:
    // Captions of up to `longest` UTF-16 units are read whole.
    void SetLongest(std::size_t longest);
    std::size_t Longest() const { return buffer_.size() - 2; }

    // The caption of `window` in `caption`; false when it is longer than the
    // longest (and then not read whole), or when the window is gone.
    bool Read(HWND window, std::wstring& caption);

private:
    std::vector<wchar_t> buffer_ = std::vector<wchar_t>(2);  // the longest, one unit more and the NUL
};
