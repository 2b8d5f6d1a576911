#include "platform/win32/desktop_snapshot.h"

#include <cstdint>

#include "platform/win32/seam_text.h"

void DesktopSnapshot::Take(std::size_t longest) {
    listing_.clear();
    if (reader_.Longest() != longest) reader_.SetLongest(longest);
    EnumWindows(OnWindow, reinterpret_cast<LPARAM>(this));
    index_.Replace(listing_);
}

bool DesktopSnapshot::Find(const std::wstring& title) { return index_.Find(WideToSeam(title)) == Presence::Present; }

BOOL CALLBACK DesktopSnapshot::OnWindow(HWND window, LPARAM snapshot) {
    reinterpret_cast<DesktopSnapshot*>(snapshot)->Add(window);
    return TRUE;
}

// A window whose caption is longer than the bound is left out: it matches
// no title within the bound.
void DesktopSnapshot::Add(HWND window) {
    const auto id = static_cast<CaptionIndex::Id>(reinterpret_cast<std::uintptr_t>(window));
    if (reader_.Read(window, caption_)) listing_.emplace_back(id, WideToSeam(caption_));
}
