#pragma once
// The display's dots per inch, for converting the twips of the layout.
#include <X11/Xlib.h>

#include <string>

// Xft.dpi from a resource database string (XResourceManagerString), rounded
// to whole dots; 0 when it is not set or not a positive number.
int XftDpiFromResources(const std::string& resources);

// Xft.dpi if the desktop sets it, else what the screen's size in
// millimetres gives, else 96.
int DisplayDpi(Display* display);
