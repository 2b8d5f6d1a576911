#pragma once
// What Tolvane needs of its platform, and nothing more, by role: each role
// is a narrow interface (form_window.h, list_rows.h, desktop.h,
// processes.h, file_system.h, clock.h), abstract because there are three
// platforms of them: the Win32 host, the Linux host (FLTK on X11, with the
// Wayland lists), and the scripted desktop that the unit tests drive. No
// header here names a platform type or knows the runtime. All text
// crossing the seam is UTF-8 bytes; each platform converts only where its
// system wants something else.
//
// A platform holds no rules of the program: the start order, the close,
// the delivery of events and the end after an error that no handler
// caught are the runtime's (runtime/runtime.h), made by each program's
// main over these roles.
#include "host/clock.h"
#include "host/desktop.h"
#include "host/file_system.h"
#include "host/form_window.h"
#include "host/host_error.h"
#include "host/list_rows.h"
#include "host/processes.h"

struct Host {
    FormWindow& window;
    ListRows& rows;
    Desktop& desktop;
    Processes& processes;
    FileSystem& files;
    Clock& clock;
};
