#pragma once
// Form1 as an FLTK window: caption "Tolvane", List1 and Label1 at the
// layout's positions converted with the display's dpi, never laid out
// again. Created hidden; the host shows it when the load has returned.
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>

#include <functional>
#include <memory>

class FltkForm {
public:
    // `createTimer1` runs between List1 and Label1, the order in which the
    // controls come into being. `onClose` is the window's callback.
    FltkForm(int dpi, const std::function<void()>& createTimer1, Fl_Callback* onClose, void* closeData);
    ~FltkForm();
    FltkForm(const FltkForm&) = delete;
    FltkForm& operator=(const FltkForm&) = delete;

    Fl_Double_Window& Window() { return *window_; }
    Fl_Hold_Browser& List1() { return *list1_; }
    Fl_Box& Label1() { return *label1_; }

private:
    std::unique_ptr<Fl_Double_Window> window_;
    Fl_Hold_Browser* list1_;  // owned by the window
    Fl_Box* label1_;          // owned by the window
};
