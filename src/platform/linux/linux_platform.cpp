#include "platform/linux/linux_platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gnome/gnome_session.h"
#include "platform/wayland/wayland_desktop.h"
#include "platform/linux/say.h"

namespace {

std::string DisplayNameToOpen(const std::string& displayName) {
    if (!displayName.empty()) return displayName;
    const char* fromEnvironment = std::getenv("DISPLAY");
    return fromEnvironment ? fromEnvironment : "";
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The compositor's list where WAYLAND_DISPLAY names one. On GNOME, whose
// compositor offers none, the windows come from Tolvane's GNOME Shell
// extension, whose notice (it says its own) replaces that of a desktop
// without a list. A problem is said on stderr once, and where a list is
// missing, Form1 shows it beside itself.
LinuxPlatform::NativeLists OpenNativeLists(X11FormWindow& window) {
    LinuxPlatform::NativeLists lists;
    const std::string display = Environment("WAYLAND_DISPLAY");
    if (display.empty()) return lists;
    WaylandWindowList::Opened wayland = WaylandWindowList::Open(display);
    lists.wayland = std::move(wayland.list);
    std::string notice = wayland.noWindowList ? wayland.problem : "";
    if (wayland.noWindowList &&
        (wayland.desktop == WaylandDesktop::Gnome || NamesGnome(Environment("XDG_CURRENT_DESKTOP")))) {
        GnomeWindowList::Opened gnome = GnomeWindowList::OpenFromEnvironment();
        if (gnome.list) {
            lists.gnome = std::move(gnome.list);
            if (!notice.empty()) window.SetNotice("Tolvane: Wayland", gnome.problem);
            return lists;
        }
    }
    if (!wayland.problem.empty()) Say(wayland.problem);
    if (!notice.empty()) window.SetNotice("Tolvane: Wayland", notice);
    return lists;
}

std::vector<WindowSource*> Sources(X11WindowList& x11, const LinuxPlatform::NativeLists& native) {
    std::vector<WindowSource*> sources = {&x11};
    if (native.wayland) sources.push_back(native.wayland.get());
    if (native.gnome) sources.push_back(native.gnome.get());
    return sources;
}

}  // namespace

LinuxPlatform::LinuxPlatform(const std::string& displayName) try
    : window(DisplayNameToOpen(displayName)),
      x11(DisplayNameToOpen(displayName).c_str()),
      native(OpenNativeLists(window)),
      desktop(Sources(x11, native), {window.ConnectionFd(), window.CloseSignalFd()}, [this] {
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
