#include "platform/fltk/screen_fit.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/fltk/fltk_text.h"
#include "platform/fltk/wrap_text.h"

namespace {

// The window manager's frame, beyond what FLTK allows for it when it keeps
// a window on the screen (4 px at the sides, 20 above, 8 below): room for
// thicker frames and title bars.
constexpr int kFrameWidth = 8 + 32;
constexpr int kFrameHeight = 28 + 32;

}  // namespace

void MeasureLabel(const std::string& label, int& width, int& height) {
    width = 0;
    height = 0;
    fl_measure(label.c_str(), width, height);
}

std::string FitOnScreen(const std::string& text, int widestLine, int chromeWidth, int chromeHeight) {
    int x, y, screenWidth, screenHeight;
    Fl::screen_work_area(x, y, screenWidth, screenHeight);
    const int maxWidth = std::max(1, std::min(widestLine, screenWidth - kFrameWidth - chromeWidth));
    const int maxLines = std::max(1, (screenHeight - kFrameHeight - chromeHeight) / fl_height());
    const std::string wrapped = WrapText(text, maxWidth, maxLines, [](const std::string& line) {
        int width, height;
        MeasureLabel(FltkLiteral(line, FltkPlace::Label), width, height);
        return width;
    });
    return FltkLiteral(wrapped, FltkPlace::Label);
}
