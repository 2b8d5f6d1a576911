#include "platform/x11/fltk_form.h"

#include <FL/Fl_RGB_Image.H>

#include <cmath>

#include "app/layout.h"
#include "platform/x11/tolvane_icon.h"

namespace {

int Px(int twips, int dpi) { return layout::ToPixels(twips, dpi); }

}  // namespace

std::string List1Row(const std::string& caption) {
    // "@." ends the formats: the rest is drawn as it is. Before a caption
    // that begins with "@", FLTK would measure the rest without that "@";
    // "@@" is a literal "@" to both its drawing and its measuring.
    return (caption.compare(0, 1, "@") == 0 ? "@" : "@.") + caption;
}

FltkForm::FltkForm(int dpi, const std::function<void()>& createTimer1, Fl_Callback* onClose,
                       void* closeData) {
    window_ = std::make_unique<Fl_Double_Window>(Px(layout::kClientWidth, dpi), Px(layout::kClientHeight, dpi),
                                                 layout::kCaption);
    window_->xclass("tolvane");  // WM_CLASS "tolvane", "Tolvane"
    const Fl_RGB_Image icon(tolvane_icon_rgba, tolvane_icon_size, tolvane_icon_size, 4);
    window_->icon(&icon);  // copied
    window_->callback(onClose, closeData);

    const layout::Box& list = layout::kList1;
    list1_ = new Fl_Hold_Browser(Px(list.left, dpi), Px(list.top, dpi), Px(list.width, dpi), Px(list.height, dpi));
    // No tab columns. The "@" formats stay on (List1Row turns them off
    // row by row): with none, FLTK takes an empty row's end for a format
    // and reads past it.
    list1_->column_char(0);

    createTimer1();

    const layout::Box& label = layout::kLabel1;
    label1_ = new Fl_Box(Px(label.left, dpi), Px(label.top, dpi), Px(label.width, dpi), Px(label.height, dpi),
                         layout::kLabel1Text);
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
