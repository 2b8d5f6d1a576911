#include "platform/x11/linux_platform.h"

#include <cstdlib>

#include "platform/wayland/wayland_desktop.h"

namespace {

std::string DisplayNameToOpen(const std::string& displayName) {
    if (!displayName.empty()) return displayName;
    const char* fromEnvironment = std::getenv("DISPLAY");
    return fromEnvironment ? fromEnvironment : "";
}

// The compositor's list where WAYLAND_DISPLAY names one; where it offers
// none, the notice that Form1 shows beside itself.
std::unique_ptr<WaylandWindowList> OpenWayland(X11FormWindow& window) {
    WaylandWindowList::Opened opened = WaylandWindowList::OpenFromEnvironment();
    if (opened.noWindowList) window.SetNotice("Tolvane: Wayland", opened.problem);
    return std::move(opened.list);
}

std::vector<WindowSource*> Sources(X11WindowList& x11, WaylandWindowList* wayland) {
    std::vector<WindowSource*> sources = {&x11};
    if (wayland) sources.push_back(wayland);
    return sources;
}

}  // namespace

LinuxPlatform::LinuxPlatform(const std::string& displayName) try
    : window(DisplayNameToOpen(displayName)),
      x11(DisplayNameToOpen(displayName).c_str()),
      wayland(OpenWayland(window)),
      desktop(Sources(x11, wayland.get()), {window.ConnectionFd(), window.CloseSignalFd()}, [this] {
          if (x11.ConnectionLost()) window.EndOnLostConnection();
      }) {
    window.SetServerCheck([this] { return x11.ServerAnswers(); });
    window.SetBeforeTick([this] { desktop.ReconnectLostSources(); });
} catch (HostError& error) {
    // On a Wayland desktop, no X server means no XWayland.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland && error.number == kErrorDisplay)
        error.description = NoXServerError(error.description, wayland);
}
