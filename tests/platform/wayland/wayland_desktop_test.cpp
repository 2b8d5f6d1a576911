// What the Wayland side makes of a compositor's globals, and how its view
// follows the events of a toplevel list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/wayland/toplevel_view.h"
#include "platform/wayland/wayland_desktop.h"
#include "platform/wayland/wayland_window_list.h"

namespace {

using Globals = std::vector<std::string>;

// Globals as the compositors advertise them (abridged to what matters).
const Globals kCore = {"wl_compositor", "wl_shm", "wl_seat", "wl_output", "xdg_wm_base"};
Globals With(Globals more) {
    Globals all = kCore;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

struct DesktopCase {
    const char* desktop;
    Globals globals;
    ToplevelProtocol protocol;
    WaylandDesktop named;
};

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
        if (c.protocol == ToplevelProtocol::None) EXPECT_EQ(NameDesktop(c.globals), c.named) << c.desktop;
    }
}

TEST(WaylandDesktop, TheNoticeNamesTheDesktopAndWhatToDo) {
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
        for (const char* name : {"(GNOME)", "(KDE Plasma)", "(weston)"})
            EXPECT_EQ(notice.find(name) != std::string::npos, std::string(name) == c.name) << notice;
        for (const char* advice : {"X11 session", "XWayland", "GDK_BACKEND=x11", "QT_QPA_PLATFORM=xcb"})
            EXPECT_NE(notice.find(advice), std::string::npos) << advice << " in " << notice;
        EXPECT_EQ(notice.find("tolvane-setup") != std::string::npos, c.desktop == WaylandDesktop::KdeWithoutGrant)
            << notice;
        EXPECT_EQ(notice.back(), '\n');
        EXPECT_EQ(notice.find('\r'), std::string::npos);
    }
}

TEST(WaylandDesktop, NoXServerIsOneLineNamingXWayland) {
    const std::string error = NoXServerError("Cannot open the X display: DISPLAY is not set", "wayland-0");
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(error.rfind("Cannot open the X display: DISPLAY is not set", 0), 0u);
    EXPECT_NE(error.find("XWayland"), std::string::npos);
    EXPECT_NE(error.find("WAYLAND_DISPLAY=wayland-0"), std::string::npos);
}

TEST(WaylandWindowList, ACompositorThatIsNotThereIsSaidAndGivesNoList) {
    const WaylandWindowList::Opened opened = WaylandWindowList::Open("/nonexistent/wayland-9");
    EXPECT_EQ(opened.list, nullptr);
    EXPECT_FALSE(opened.noWindowList);
    EXPECT_NE(opened.problem.find("WAYLAND_DISPLAY=/nonexistent/wayland-9"), std::string::npos) << opened.problem;
    EXPECT_NE(opened.problem.find("X11 windows only"), std::string::npos) << opened.problem;
}

// --- The view -------------------------------------------------------------

// One step of a list's events on the view's first window.
enum class Step { PendingTitle, Done, Title, Closed };
struct Event {
    Step step;
    const char* title = "";
};

struct ViewCase {
    const char* what;
    std::vector<Event> events;
    const char* lookedUp;
    bool found;
};

const ViewCase kViewCases[] = {
    {"a batch applies at done", {{Step::PendingTitle, "Native Foot"}, {Step::Done}}, "Native Foot", true},
    {"no title before done", {{Step::PendingTitle, "Native Foot"}}, "Native Foot", false},
    {"letter case ignored", {{Step::PendingTitle, "Native Foot"}, {Step::Done}}, "NATIVE fOOT", true},
    {"whole title only", {{Step::PendingTitle, "Native Foot"}, {Step::Done}}, "Native", false},
    {"a done without news changes nothing",
     {{Step::PendingTitle, "Native Foot"}, {Step::Done}, {Step::Done}, {Step::Done}},
     "native foot",
     true},
    {"the new title replaces the old",
     {{Step::PendingTitle, "Loading"}, {Step::Done}, {Step::PendingTitle, "Native Foot"}, {Step::Done}},
     "loading",
     false},
    {"a title that changes into the one looked for",
     {{Step::PendingTitle, "Loading"}, {Step::Done}, {Step::Done}, {Step::PendingTitle, "Native Foot"}, {Step::Done}},
     "native foot",
     true},
    {"the old title stays until done",
     {{Step::PendingTitle, "Native Foot"}, {Step::Done}, {Step::PendingTitle, "Other"}},
     "native foot",
     true},
    {"a closed window is gone", {{Step::PendingTitle, "Native Foot"}, {Step::Done}, {Step::Closed}}, "Native Foot",
     false},
    {"a title applied at once (KDE)", {{Step::Title, "Native Foot"}}, "native foot", true},
    {"a window that never sent a title has the empty one", {{Step::Done}}, "", true},
    {"no title yet is not the empty one", {}, "", false},
};

TEST(ToplevelView, FollowsTheEventsOfAList) {
    for (const ViewCase& c : kViewCases) {
        ToplevelView view;
        const uint32_t other = view.Add();
        view.SetTitle(other, "Unrelated");
        const uint32_t window = view.Add();
        for (const Event& event : c.events) {
            switch (event.step) {
                case Step::PendingTitle: view.SetPendingTitle(window, event.title); break;
                case Step::Done: view.Commit(window); break;
                case Step::Title: view.SetTitle(window, event.title); break;
                case Step::Closed: view.Remove(window); break;
            }
        }
        EXPECT_EQ(view.Find(c.lookedUp), c.found ? window : 0u) << c.what;
        EXPECT_EQ(view.Find("unrelated"), other) << c.what;
    }
}

TEST(ToplevelView, KeysAreNeverZeroAndEventsForUnknownWindowsAreIgnored) {
    ToplevelView view;
    const uint32_t first = view.Add();
    EXPECT_NE(first, 0u);
    view.Remove(first);
    // A late event for a window already closed must not bring it back.
    view.SetPendingTitle(first, "Ghost");
    view.Commit(first);
    view.SetTitle(first, "Ghost");
    EXPECT_EQ(view.Find("Ghost"), 0u);
    EXPECT_EQ(view.Size(), 0u);
    EXPECT_NE(view.Add(), first);
}

}  // namespace
