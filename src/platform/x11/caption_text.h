#pragma once
// Window captions as X11 stores them, decoded to UTF-8 the same way
// whatever the user's locale.
#include <string>
#include <vector>

// WM_NAME of type STRING is Latin-1.
std::string Latin1ToUtf8(const std::string& latin1);

typedef struct _XDisplay Display;

// A text property of another encoding than STRING or UTF8_STRING, such as
// COMPOUND_TEXT with its ISO 8859 and JIS character sets, converted by
// Xlib on `display`, whose atom `encoding` is. Xlib converts under the
// program's character type locale; for the call it is set to C.UTF-8
// (and put back after), so the result is the same whatever the user's
// locale is. Text that Xlib cannot convert is taken as Latin-1.
std::string TextPropertyToUtf8(Display* display, unsigned long encoding, const std::string& bytes);

// The readings of a WM_NAME of type `type` (an atom; `utf8String` is
// UTF8_STRING's): STRING is Latin-1, and also UTF-8 when its bytes are
// UTF-8 with a letter beyond ASCII, as some older programs set it and
// tools show it (either spelling in the settings then finds it);
// UTF8_STRING is UTF-8; any other encoding is converted by Xlib
// (TextPropertyToUtf8). The first reading is the caption.
std::vector<std::string> WmNameReadings(Display* display, unsigned long type, unsigned long utf8String,
                                        const std::string& bytes);
