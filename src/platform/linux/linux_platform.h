#pragma once
// The one composition step of the Linux build: Form1 on X11 through FLTK,
// the X11 view over a connection of its own and, on a Wayland desktop,
// the compositor's toplevel list beside it (on GNOME, which offers none,
// the list of Tolvane's GNOME Shell extension), put together as one
// desktop; programs started with posix_spawn; POSIX files; the local clock.
#include <memory>
#include <string>

#include "host/host.h"
#include "platform/gnome/gnome_window_list.h"
#include "platform/wayland/wayland_window_list.h"
#include "platform/linux/linux_desktop.h"
#include "platform/linux/local_clock.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/posix_processes.h"
#include "platform/fltk/x11_form_window.h"
#include "platform/x11/x11_window_list.h"

class LinuxPlatform {
public:
    // Connects to the X display (empty: $DISPLAY) and, where
    // WAYLAND_DISPLAY names one, to the compositor. Throws HostError when
    // there is no usable X display.
    explicit LinuxPlatform(const std::string& displayName = "");

    Host& Roles() { return roles_; }

    X11FormWindow window;
    X11WindowList x11;
    // The native windows' lists, beside the X11 view: each null where the
    // desktop offers it not.
    struct NativeLists {
        std::unique_ptr<WaylandWindowList> wayland;
        std::unique_ptr<GnomeWindowList> gnome;
    } native;
    PosixProcesses processes;
    PosixFileSystem files;
    LocalClock clock;
    LinuxDesktop desktop;

private:
    Host roles_{window, window, desktop, processes, files, clock};
};
