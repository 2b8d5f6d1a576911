#include "platform/fltk/notice_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/fltk/fltk_text.h"
#include "platform/fltk/screen_fit.h"

namespace {

constexpr int kMargin = 12;
constexpr int kTextWidth = 460;  // the widest line, where the screen has room
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

void CloseNotice(Fl_Widget* widget, void*) {
    Fl_Window* window = widget->window() ? widget->window() : static_cast<Fl_Window*>(widget);
    window->hide();
    Fl::delete_widget(window);
}

}  // namespace

void ShowNoticeWindow(const std::string& title, const std::string& text) {
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    const std::string label = FitOnScreen(text, kTextWidth, 2 * kMargin, kButtonHeight + 3 * kMargin);
    int textWidth, textHeight;
    MeasureLabel(label, textWidth, textHeight);
    textWidth = std::max(textWidth, kButtonWidth);

    const int width = textWidth + 2 * kMargin;
    const int height = textHeight + kButtonHeight + 3 * kMargin;
    // In the middle of the screen, clear of Form1 where no window manager places it.
    int screenX, screenY, screenWidth, screenHeight;
    Fl::screen_work_area(screenX, screenY, screenWidth, screenHeight);
    auto* window = new Fl_Window(screenX + (screenWidth - width) / 2, screenY + (screenHeight - height) / 2, width,
                                 height);
    window->copy_label(FltkLiteral(title, FltkPlace::WindowCaption).c_str());
    // Not one of Form1's windows nor a failure box to whoever tells those by class.
    window->xclass("tolvane-notice");
    auto* message = new Fl_Box(kMargin, kMargin, textWidth, textHeight);
    message->copy_label(label.c_str());
    message->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    auto* ok = new Fl_Button(width - kMargin - kButtonWidth, height - kMargin - kButtonHeight, kButtonWidth,
                             kButtonHeight);
    ok->copy_label(FltkLiteral("OK", FltkPlace::Label).c_str());
    ok->callback(CloseNotice);
    window->callback(CloseNotice);
    window->end();
    window->show();
}
