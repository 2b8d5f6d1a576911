/*
 * Walks the top-level windows once per Take and files each caption that was read under its key;
 * Find then answers from that map alone.
 */
#include "platform/win32/desktop_snapshot.h"

#include "platform/win32/seam_text.h"
#include "text/caption_key.h"

void DesktopSnapshot::Take(std::size_t longest) {
    byCaption_.clear();
    windowCount_ = 0;
    if (reader_.Longest() != longest) reader_.SetLongest(longest);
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
    // emplace leaves an existing key alone, so of two windows with equal captions the first one
    // met, the higher, stays.
    if (reader_.Read(window, caption_)) byCaption_.emplace(CaptionKey(WideToSeam(caption_)), window);
}
