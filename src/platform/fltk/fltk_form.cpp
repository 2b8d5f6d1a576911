#include "platform/fltk/fltk_form.h"

#include <FL/Fl_RGB_Image.H>

#include <cmath>

#include "app/layout.h"
#include "platform/fltk/fltk_text.h"
#include "platform/fltk/tolvane_icon.h"

namespace {

int Px(int twips, int dpi) { return layout::ToPixels(twips, dpi); }

}  // namespace

FltkForm::FltkForm(int dpi, const std::function<void()>& createTimer1, Fl_Callback* onClose,
                       void* closeData) {
    window_ = std::make_unique<Fl_Double_Window>(Px(layout::kClientWidth, dpi), Px(layout::kClientHeight, dpi));
    window_->copy_label(FltkLiteral(layout::kCaption, FltkPlace::WindowCaption).c_str());
    window_->xclass("tolvane");  // WM_CLASS "tolvane", "Tolvane"
    const Fl_RGB_Image icon(tolvane_icon_rgba, tolvane_icon_size, tolvane_icon_size, 4);
    window_->icon(&icon);  // copied
    window_->callback(onClose, closeData);

    const layout::Box& list = layout::kList1;
    list1_ = new Fl_Hold_Browser(Px(list.left, dpi), Px(list.top, dpi), Px(list.width, dpi), Px(list.height, dpi));
    // No tab columns. The "@" formats stay on (FltkLiteral turns them off
    // row by row): with none, FLTK takes an empty row's end for a format
    // and reads past it.
    list1_->column_char(0);

    createTimer1();

    const layout::Box& label = layout::kLabel1;
    label1_ = new Fl_Box(Px(label.left, dpi), Px(label.top, dpi), Px(label.width, dpi), Px(label.height, dpi));
    label1_->copy_label(FltkLiteral(layout::kLabel1Text, FltkPlace::Label).c_str());
    label1_->box(FL_NO_BOX);
    label1_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    label1_->labelfont(FL_HELVETICA_BOLD);
    label1_->labelsize(static_cast<Fl_Fontsize>(std::lround(layout::kLabel1FontPoints * dpi / 72.0)));

    // FLTK scales children with the resizable widget. An invisible one in
    // the bottom-right corner, of no size, leaves every control where it is
    // whatever the window's size; smaller windows simply clip them.
    Fl_Box* anchor = new Fl_Box(window_->w(), window_->h(), 0, 0);
    anchor->box(FL_NO_BOX);
    window_->resizable(anchor);
    window_->size_range(1, 1);
    window_->end();
}

FltkForm::~FltkForm() = default;
