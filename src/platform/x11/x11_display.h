#pragma once
// FLTK's connection to the X server, kept apart from the host so that the
// host's code sees no Xlib macro (Xlib defines CurrentTime, for one).
#include <string>

// Opens `name` (empty: $DISPLAY) for FLTK, close-on-exec. The loss of
// the connection runs `onLost` (context), which ends the program; without
// one, or should it return, ExitOnLostConnection. Throws HostError when
// the display cannot be opened.
void OpenFltkDisplay(const std::string& name, void (*onLost)(void* context) = nullptr, void* context = nullptr);
// The connection's descriptor, and the display's dots per inch.
int FltkConnectionFd();
int FltkDisplayDpi();
// The display as Xlib names it.
std::string FltkDisplayName();

// "Tolvane: lost the connection to the X server <display>", then the end
// of the program with a failure status.
[[noreturn]] void ExitOnLostConnection();
