#pragma once
// Shared by win_probe and win_probe_hook.dll.
#include <windows.h>

constexpr const char* kProbeReadFontMessage = "win_probe read font";  // wParam: the control
constexpr const char* kProbeFontMapping = "win_probe_font";
constexpr const char* kProbeHookProc = "ProbeCallWndProc";

struct FontReading {
    LONG hasFont;  // the control answered WM_GETFONT with a font
    LONG read;     // and GetObject filled `font`
    LOGFONTA font;
};
