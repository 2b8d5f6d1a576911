#pragma once
// What a Wayland compositor's globals say, as pure functions of the
// interface names it advertises: which toplevel list to read, which
// desktop it is, and what to tell the user when it offers no list.
#include <string>
#include <vector>

// The lists an ordinary client can read the desktop's windows from, in the
// order of preference.
enum class ToplevelProtocol {
    None,
    ExtForeignToplevelList,     // ext_foreign_toplevel_list_v1
    WlrForeignToplevelManager,  // zwlr_foreign_toplevel_manager_v1
    KdePlasmaWindowManagement,  // org_kde_plasma_window_management
};

// The global interface name of a protocol ("" for None).
const char* InterfaceName(ToplevelProtocol protocol);

// The first list of the order above that `interfaces` holds.
ToplevelProtocol ChooseToplevelProtocol(const std::vector<std::string>& interfaces);

// The desktops that the notice names, told apart by the globals that only
// their compositors advertise.
enum class WaylandDesktop {
    Unknown,
    Gnome,           // gtk_shell1, mutter_* globals
    KdeWithoutGrant, // KWin's own org_kde_* globals, no window management
    Weston,          // weston_* globals
};

WaylandDesktop NameDesktop(const std::vector<std::string>& interfaces);

// The notice for a desktop that offers no list: what Tolvane cannot see,
// where, what becomes of a watched native program there, and what to do.
// Lines end with LF.
std::string NoWindowListNotice(WaylandDesktop desktop);

// The one-line error for a Wayland session without an X server, where
// Tolvane's own X11 window cannot open. `displayError` says what failed.
std::string NoXServerError(const std::string& displayError, const std::string& waylandDisplay);
