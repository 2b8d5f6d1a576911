/*
 * Tries the resource database first, then the screen's measured width, and goes on whenever a step
 * yields 0, so DisplayDpi never returns 0.
 */
#include "platform/x11/display_dpi.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

int XftDpiFromResources(const std::string& resources) {
    std::istringstream lines(resources);
    std::string line;
    int dpi = 0;
    while (std::getline(lines, line)) {
        const std::string key = "Xft.dpi:";
        if (line.compare(0, key.size(), key) != 0) continue;
        const char* value = line.c_str() + key.size();
        char* end = nullptr;
        const double number = std::strtod(value, &end);
        // No digits, zero, negatives and NaN (which fails any comparison) are skipped, and an
        // earlier valid setting stays in force.
        if (end == value || !(number > 0) || number > 10000) continue;
        dpi = static_cast<int>(std::lround(number));  // the last setting wins, as in Xrm
    }
    return dpi;
}

int DisplayDpi(Display* display) {
    if (const char* resources = XResourceManagerString(display)) {
        if (int dpi = XftDpiFromResources(resources)) return dpi;
    }
    const int screen = DefaultScreen(display);
    const int millimetres = DisplayWidthMM(display, screen);
    if (millimetres > 0) {
        // There are 25.4 millimetres to the inch: 1920 pixels over 508 mm give 96.
        const long dpi = std::lround(DisplayWidth(display, screen) * 25.4 / millimetres);
        if (dpi > 0) return static_cast<int>(dpi);
    }
    return 96;
}
