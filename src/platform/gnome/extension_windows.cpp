#include "platform/gnome/extension_windows.h"

void FeedWindow(CaptionIndex& index, const ExtensionWindow& window) {
    if (window.x11Client) index.Gone(window.id);
    else index.Named(window.id, window.title);
}

void FeedListing(CaptionIndex& index, const std::vector<ExtensionWindow>& windows) {
    CaptionIndex::Listing native;
    for (const ExtensionWindow& window : windows)
        if (!window.x11Client) native.emplace_back(window.id, window.title);
    index.Replace(native);
}
