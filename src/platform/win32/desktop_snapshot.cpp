#include "platform/win32/desktop_snapshot.h"

#include "platform/win32/seam_text.h"
#include "text/caption_key.h"

void DesktopSnapshot::Take() {
    byCaption_.clear();
    windowCount_ = 0;
    // EnumWindows goes from the top of the z-order down, as FindWindowW does.
    EnumWindows(OnWindow, reinterpret_cast<LPARAM>(this));
}

HWND DesktopSnapshot::Find(const std::wstring& title) const {
    const auto found = byCaption_.find(CaptionKey(WideToSeam(title)));
    return found == byCaption_.end() ? nullptr : found->second;
}

BOOL CALLBACK DesktopSnapshot::OnWindow(HWND window, LPARAM snapshot) {
    reinterpret_cast<DesktopSnapshot*>(snapshot)->Add(window);
    return TRUE;
}

void DesktopSnapshot::Add(HWND window) {
    ++windowCount_;
    // The caption the system keeps, as FindWindowW compares it; unlike
    // GetWindowTextW it sends the window no message, so a hung program
    // cannot hold us up. A caption that fills the buffer may be longer.
    if (caption_.size() < 256) caption_.resize(256);
    int length;
    while ((length = InternalGetWindowText(window, &caption_[0], static_cast<int>(caption_.size()))) >=
           static_cast<int>(caption_.size()) - 1)
        caption_.resize(caption_.size() * 2);
    const std::wstring caption = caption_.substr(0, static_cast<std::size_t>(length < 0 ? 0 : length));
    byCaption_.emplace(CaptionKey(WideToSeam(caption)), window);
}
