// List1's rows on the FLTK window.
#include "host/host_error.h"
#include "platform/fltk/fltk_form.h"
#include "platform/fltk/fltk_text.h"
#include "platform/fltk/x11_form_window.h"

#include <FL/Fl.H>

#include "text/row_text.h"

namespace {

std::string Row(const std::string& text) { return FltkLiteral(RowText(text), FltkPlace::Row); }

}  // namespace

void X11FormWindow::ClearRows() { form_->List1().clear(); }

void X11FormWindow::AppendRow(const std::string& text) { form_->List1().add(Row(text).c_str()); }

void X11FormWindow::SetRowText(int16_t row, const std::string& text) {
    Fl_Hold_Browser& list = form_->List1();
    if (row < 0 || row >= list.size()) throw SubscriptOutOfRange(row, 0, list.size() - 1);
    list.text(row + 1, Row(text).c_str());
}

void X11FormWindow::Redraw() {
    form_->List1().redraw();
    Fl::flush();
}
