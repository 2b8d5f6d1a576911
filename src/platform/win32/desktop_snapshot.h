#pragma once
// One look at the desktop: every top-level window and its caption, kept by
// caption so that each lookup of a title is one hash lookup, not a walk.
//
// It holds the windows that ::FindWindowW(nullptr, title) searches: every
// top-level window, hidden ones included (EnumWindows; message-only windows
// are not top-level windows). Captions compare whole, case ignored. Only
// captions up to a bound are kept (window_caption.h): a longer one matches
// no title within the bound.
#include <cstddef>
#include <string>
#include <unordered_map>

#include "platform/win32/window_caption.h"

class DesktopSnapshot {
public:
    // Looks at the desktop again, replacing what was seen before; keeps the
    // captions of up to `longest` UTF-16 units.
    void Take(std::size_t longest);
    // The topmost window captioned `title`, case ignored, when the snapshot
    // was taken; nullptr when it held none. Exact for titles within the
    // bound of Take.
    HWND Find(const std::wstring& title) const;
    std::size_t WindowCount() const { return windowCount_; }

private:
    static BOOL CALLBACK OnWindow(HWND window, LPARAM snapshot);
    void Add(HWND window);

    // By CaptionKey (text/caption_key.h); the first in z-order. A title
    // the keys miss is looked up for real anyway.
    std::unordered_map<std::string, HWND> byCaption_;
    CaptionReader reader_;
    std::wstring caption_;  // reused between windows
    std::size_t windowCount_ = 0;
};
