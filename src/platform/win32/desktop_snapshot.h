#pragma once
// One look at the desktop: every top-level window and its caption, handed
// as one listing to a caption index (host/caption_index.h), so that each
// lookup of a title is one hash probe, not a walk.
//
// It holds the windows that ::FindWindowW(nullptr, title) searches: every
// top-level window, hidden ones included (EnumWindows; message-only windows
// are not top-level windows). Captions compare whole, case ignored. Only
// captions up to a bound are kept (window_caption.h): a longer one matches
// no title within the bound.
#include <cstddef>
#include <string>

#include "host/caption_index.h"
#include "platform/win32/window_caption.h"

class DesktopSnapshot {
public:
    // Looks at the desktop again, replacing what was seen before; keeps the
    // captions of up to `longest` UTF-16 units.
    void Take(std::size_t longest);
    // Whether a window was captioned `title`, case ignored, when the
    // snapshot was taken. Exact for titles within the bound of Take.
    bool Find(const std::wstring& title);
    std::size_t WindowCount() const { return index_.Size(); }

private:
    static BOOL CALLBACK OnWindow(HWND window, LPARAM snapshot);
    void Add(HWND window);

    CaptionIndex index_;
    CaptionIndex::Listing listing_;  // reused between looks
    CaptionReader reader_;
    std::wstring caption_;  // reused between windows
};
