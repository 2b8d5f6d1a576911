#pragma once
// One look at the desktop: every top-level window and its caption, kept by
// caption so that each lookup of a title is one hash lookup, not a walk.
//
// It holds the windows that ::FindWindowW(nullptr, title) searches: every
// top-level window, hidden ones included (EnumWindows; message-only windows
// are not top-level windows). Captions compare whole, case ignored.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstddef>
#include <string>
#include <unordered_map>

class DesktopSnapshot {
public:
    // Looks at the desktop again, replacing what was seen before.
    void Take();
    // The topmost window captioned `title`, case ignored, when the snapshot
    // was taken; nullptr when it held none.
    HWND Find(const std::wstring& title) const;
    std::size_t WindowCount() const { return windowCount_; }

private:
    static BOOL CALLBACK OnWindow(HWND window, LPARAM snapshot);
    void Add(HWND window);

    // By CaptionKey (text/caption_key.h); the first in z-order. A title
    // the keys miss is looked up for real anyway.
    std::unordered_map<std::string, HWND> byCaption_;
    std::wstring caption_;  // reused between windows
    std::size_t windowCount_ = 0;
};
