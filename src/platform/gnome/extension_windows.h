#pragma once
// What Tolvane's GNOME Shell extension reports of a window, and how it is
// fed into the list's caption index (host/caption_index.h). Pure: no bus
// types. X11 clients (XWayland's windows) are the X11 view's to answer
// for: the index keeps none of them, so it neither vouches for them while
// the extension is away nor answers for them while it is there.
#include <cstdint>
#include <string>
#include <vector>

#include "host/caption_index.h"

struct ExtensionWindow {
    uint64_t id;
    std::string title;
    bool x11Client = false;  // a window of XWayland
};

// A window that appeared or changed its title (or became an X11 client).
void FeedWindow(CaptionIndex& index, const ExtensionWindow& window);
// The extension's listing: every window it has.
void FeedListing(CaptionIndex& index, const std::vector<ExtensionWindow>& windows);
