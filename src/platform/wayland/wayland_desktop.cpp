#include "platform/wayland/wayland_desktop.h"

#include <algorithm>

namespace {

bool Has(const std::vector<std::string>& interfaces, const std::string& name) {
    return std::find(interfaces.begin(), interfaces.end(), name) != interfaces.end();
}

bool AnyStartsWith(const std::vector<std::string>& interfaces, const std::string& prefix,
                   const std::vector<std::string>& except = {}) {
    return std::any_of(interfaces.begin(), interfaces.end(), [&](const std::string& name) {
        // compare clips its range to the name's length, so a name shorter than the prefix is
        // merely unequal. `except` matches whole names: org_kde_kwin_idle is skipped, while a
        // longer name that begins with it still counts.
        return name.compare(0, prefix.size(), prefix) == 0 && !Has(except, name);
    });
}

// The order of preference of ToplevelProtocol.
constexpr ToplevelProtocol kPreferred[] = {
    ToplevelProtocol::ExtForeignToplevelList,
    ToplevelProtocol::WlrForeignToplevelManager,
    ToplevelProtocol::KdePlasmaWindowManagement,
};

// What the user can do on any desktop without a list.
const char kWhatToDo[] =
    "To watch a program here, use the desktop's X11 session, or run the program under XWayland "
    "(GDK_BACKEND=x11 for GTK programs, QT_QPA_PLATFORM=xcb for Qt programs).\n";

// What becomes of a watched native Wayland program on such a desktop.
const char kWhatHappens[] =
    "So a watched program whose window is a native Wayland one is taken for missing here and started again, "
    "and the wait for that window, which Tolvane cannot see, holds up every caption after it in the list.\n";

}  // namespace

const char* InterfaceName(ToplevelProtocol protocol) {
    switch (protocol) {
        case ToplevelProtocol::ExtForeignToplevelList: return "ext_foreign_toplevel_list_v1";
        case ToplevelProtocol::WlrForeignToplevelManager: return "zwlr_foreign_toplevel_manager_v1";
        case ToplevelProtocol::KdePlasmaWindowManagement: return "org_kde_plasma_window_management";
        case ToplevelProtocol::None: break;
    }
    return "";
}

ToplevelProtocol ChooseToplevelProtocol(const std::vector<std::string>& interfaces) {
    // The outer loop runs over the preferences, so the order in which the compositor advertises
    // its globals has no effect: given org_kde_plasma_window_management first and
    // zwlr_foreign_toplevel_manager_v1 second, the wlr protocol is chosen.
    for (ToplevelProtocol protocol : kPreferred)
        if (Has(interfaces, InterfaceName(protocol))) return protocol;
    return ToplevelProtocol::None;
}

// The first match wins, so gtk_shell1 beside a weston_ name gives Gnome. Call it only when
// ChooseToplevelProtocol found nothing: org_kde_plasma_window_management also begins with org_kde_
// and would be reported as KdeWithoutGrant.
WaylandDesktop NameDesktop(const std::vector<std::string>& interfaces) {
    if (Has(interfaces, "gtk_shell1") || AnyStartsWith(interfaces, "mutter_")) return WaylandDesktop::Gnome;
    if (AnyStartsWith(interfaces, "weston_")) return WaylandDesktop::Weston;
    // Other compositors offer these two of KDE's protocols as well.
    if (AnyStartsWith(interfaces, "org_kde_",
                      {"org_kde_kwin_server_decoration_manager", "org_kde_kwin_idle"}))
        return WaylandDesktop::KdeWithoutGrant;
    return WaylandDesktop::Unknown;
}

std::string NoWindowListNotice(WaylandDesktop desktop) {
    const std::string cannotSee = "This Wayland desktop shows Tolvane no windows of native Wayland programs";
    switch (desktop) {
        case WaylandDesktop::Gnome:
            return cannotSee + " (GNOME): its compositor offers no window list to other programs. " +
                   "Tolvane watches X11 windows only (programs under XWayland).\n" + kWhatHappens + kWhatToDo;
        case WaylandDesktop::KdeWithoutGrant:
            return cannotSee + " (KDE Plasma): KWin offers its window list only to programs granted it, " +
                   "and this copy of Tolvane is not. Tolvane watches X11 windows only.\n" + kWhatHappens +
                   "Run tolvane-setup, which grants its copy of Tolvane the window list, and start that copy; " +
                   "or use the X11 session, or run the program under XWayland " +
                   "(GDK_BACKEND=x11 for GTK programs, QT_QPA_PLATFORM=xcb for Qt programs).\n";
        case WaylandDesktop::Weston:
            return cannotSee + " (weston): it offers no window list to other programs. " +
                   "Tolvane watches X11 windows only (programs under XWayland).\n" + kWhatHappens + kWhatToDo;
        case WaylandDesktop::Unknown: break;
    }
    return cannotSee + ": its compositor offers no window list to other programs. " +
           "Tolvane watches X11 windows only (programs under XWayland).\n" + kWhatHappens + kWhatToDo;
}

// `displayError` should come without a final period, since one is added here. Unlike the notice,
// the result has no line end.
std::string NoXServerError(const std::string& displayError, const std::string& waylandDisplay) {
    return displayError + ". Tolvane's window is an X11 window: on this Wayland desktop (WAYLAND_DISPLAY=" +
           waylandDisplay + ") it needs XWayland running and DISPLAY naming it";
}
