// What the Wayland side makes of a compositor's globals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/wayland/wayland_desktop.h"
#include "platform/wayland/wayland_window_list.h"

namespace {

using Globals = std::vector<std::string>;

// Globals as the compositors advertise them (abridged to what matters).
const Globals kCore = {"wl_compositor", "wl_shm", "wl_seat", "wl_output", "xdg_wm_base"};
// Puts the core globals first and `more` after them in the order given, so a row of the table
// lists just what sets its desktop apart. `more` is taken by value and kCore is copied, so neither
// the caller's list nor the shared one changes.
Globals With(Globals more) {
    Globals all = kCore;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// One compositor: what it advertises and what is expected of it. `named` is compared only in rows
// whose `protocol` is None; in the others it has to be filled in but decides nothing.
struct DesktopCase {
    const char* desktop;
    Globals globals;
    ToplevelProtocol protocol;
    WaylandDesktop named;
};

// Built at program start by With(), which reads kCore: globals of one file are initialized in the
// order they are defined, so kCore has to stay above this table. The order inside a row matters
// too: labwc lists wlr before ext and still expects ext, so a choice by order of advertisement
// would fail there.
const DesktopCase kDesktops[] = {
    // wlroots compositors also offer two of KDE's protocols: still not KDE.
    {"sway 1.7", With({"zwlr_foreign_toplevel_manager_v1", "org_kde_kwin_server_decoration_manager", "org_kde_kwin_idle"}),
     ToplevelProtocol::WlrForeignToplevelManager, WaylandDesktop::Unknown},
    {"labwc: ext before wlr", With({"zwlr_foreign_toplevel_manager_v1", "ext_foreign_toplevel_list_v1"}),
     ToplevelProtocol::ExtForeignToplevelList, WaylandDesktop::Unknown},
    {"KDE with the grant", With({"org_kde_plasma_shell", "org_kde_plasma_window_management", "org_kde_kwin_blur_manager"}),
     ToplevelProtocol::KdePlasmaWindowManagement, WaylandDesktop::KdeWithoutGrant},
    {"KDE without the grant", With({"org_kde_kwin_blur_manager", "org_kde_kwin_server_decoration_manager"}),
     ToplevelProtocol::None, WaylandDesktop::KdeWithoutGrant},
    {"GNOME", With({"gtk_shell1", "gtk_primary_selection_device_manager", "org_kde_kwin_server_decoration_manager"}),
     ToplevelProtocol::None, WaylandDesktop::Gnome},
    {"weston", With({"weston_direct_display_v1", "weston_capture_v1"}), ToplevelProtocol::None, WaylandDesktop::Weston},
    {"cage (wlroots, no list)", With({"org_kde_kwin_server_decoration_manager", "org_kde_kwin_idle"}),
     ToplevelProtocol::None, WaylandDesktop::Unknown},
    {"gamescope", With({"gamescope_xwayland", "gamescope_pipewire"}), ToplevelProtocol::None, WaylandDesktop::Unknown},
};

TEST(WaylandDesktop, ChoosesTheFirstListOnOfferAndNamesTheDesktop) {
    for (const DesktopCase& c : kDesktops) {
        EXPECT_EQ(ChooseToplevelProtocol(c.globals), c.protocol) << c.desktop;
        // A desktop is named only where no list was found, so "KDE with the grant" is checked for
        // its protocol alone.
        if (c.protocol == ToplevelProtocol::None) {
            EXPECT_EQ(NameDesktop(c.globals), c.named) << c.desktop;
        }
    }
}

TEST(WaylandDesktop, TheNoticeNamesTheDesktopWhatBecomesOfANativeProgramAndWhatToDo) {
    struct {
        WaylandDesktop desktop;
        const char* name;  // "" : no name
    } cases[] = {{WaylandDesktop::Gnome, "(GNOME)"},
                 {WaylandDesktop::KdeWithoutGrant, "(KDE Plasma)"},
                 {WaylandDesktop::Weston, "(weston)"},
                 {WaylandDesktop::Unknown, ""}};
    for (const auto& c : cases) {
        const std::string notice = NoWindowListNotice(c.desktop);
        EXPECT_NE(notice.find("Wayland desktop"), std::string::npos) << notice;
        // Tries all three names on every notice: a name must be there exactly when it is the
        // case's own. For Weston, "(weston)" must be found and the other two must not; for
        // Unknown, the empty name equals none of them, so none may appear. The std::string makes
        // this a comparison of text, not of pointers.
        for (const char* name : {"(GNOME)", "(KDE Plasma)", "(weston)"})
            EXPECT_EQ(notice.find(name) != std::string::npos, std::string(name) == c.name) << notice;
        // What becomes of a watched native program there.
        for (const char* outcome : {"taken for missing", "started again", "holds up every caption after it"})
            EXPECT_NE(notice.find(outcome), std::string::npos) << outcome << " in " << notice;
        for (const char* advice : {"X11 session", "XWayland", "GDK_BACKEND=x11", "QT_QPA_PLATFORM=xcb"})
            EXPECT_NE(notice.find(advice), std::string::npos) << advice << " in " << notice;
        // The setup program is mentioned for KDE without the grant and for no other desktop.
        EXPECT_EQ(notice.find("tolvane-setup") != std::string::npos, c.desktop == WaylandDesktop::KdeWithoutGrant)
            << notice;
        // The notice ends its own last line, with a bare LF.
        EXPECT_EQ(notice.back(), '\n');
        EXPECT_EQ(notice.find('\r'), std::string::npos);
    }
}

TEST(WaylandDesktop, NoXServerIsOneLineNamingXWayland) {
    const std::string error = NoXServerError("Cannot open the X display: DISPLAY is not set", "wayland-0");
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // rfind from position 0 can match only at the start, so this checks that the reason passed in
    // opens the message unchanged.
    EXPECT_EQ(error.rfind("Cannot open the X display: DISPLAY is not set", 0), 0u);
    EXPECT_NE(error.find("XWayland"), std::string::npos);
    EXPECT_NE(error.find("WAYLAND_DISPLAY=wayland-0"), std::string::npos);
}

TEST(WaylandWindowList, ACompositorThatIsNotThereIsSaidAndGivesNoList) {
    // An absolute path in a directory that does not exist, so a compositor running on the test
    // machine cannot answer.
    const WaylandWindowList::Opened opened = WaylandWindowList::Open("/nonexistent/wayland-9");
    EXPECT_EQ(opened.list, nullptr);
    // A failed connection is told through `problem`, and this flag stays false.
    EXPECT_FALSE(opened.noWindowList);
    EXPECT_NE(opened.problem.find("WAYLAND_DISPLAY=/nonexistent/wayland-9"), std::string::npos) << opened.problem;
    EXPECT_NE(opened.problem.find("X11 windows only"), std::string::npos) << opened.problem;
}

}  // namespace
