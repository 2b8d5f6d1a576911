/*
 * Reads a caption through one buffer that SetLongest sizes and every Read reuses.
 */
#include "platform/win32/window_caption.h"

void CaptionReader::SetLongest(std::size_t longest) {
    buffer_.assign(longest + 2, L'\0');
    buffer_.shrink_to_fit();
}

bool CaptionReader::Read(HWND window, std::wstring& caption) {
    const int length = InternalGetWindowText(window, buffer_.data(), static_cast<int>(buffer_.size()));
    const std::size_t units = length < 0 ? 0 : static_cast<std::size_t>(length);
    // With a bound of 5 the buffer holds 7, so a longer caption gives 6 units and is refused.
    if (units > Longest() || (units == 0 && !IsWindow(window))) return false;
    caption.assign(buffer_.data(), units);
    return true;
}
