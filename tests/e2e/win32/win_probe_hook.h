#pragma once
// Shared by win_probe and win_probe_hook.dll.
#include <windows.h>

constexpr const char* kProbeReadMessage = "win_probe read";  // wParam: the window
constexpr const char* kProbeMapping = "win_probe_reading";
constexpr const char* kProbeHookProc = "ProbeCallWndProc";

// What the hook reads of a window inside its own process.
struct WindowReading {
    LONG done;     // the hook ran
    LONG hasFont;  // the window answered WM_GETFONT with a font
    LONG fontRead; // and GetObject filled `font`
    LOGFONTA font;
    SIZE bigIcon;    // WM_GETICON ICON_BIG: the image's size; 0 x 0 without one
    SIZE smallIcon;  // WM_GETICON ICON_SMALL
};
