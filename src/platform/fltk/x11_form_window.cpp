#include "platform/fltk/x11_form_window.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <poll.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "app/layout.h"
#include "platform/linux/close_signals.h"
#include "platform/fltk/fltk_form.h"
#include "platform/fltk/fltk_text.h"
#include "platform/fltk/notice_window.h"
#include "platform/fltk/screen_fit.h"
#include "platform/x11/x11_display.h"

namespace {

// What an FLTK box adds to its text: the icon and the margins beside it,
// the OK button and the margins above and below it.
constexpr int kBoxChromeWidth = 90;
constexpr int kBoxChromeHeight = 70;

}  // namespace

X11FormWindow::X11FormWindow(const std::string& displayName) {
    OpenFltkDisplay(displayName, [](void* window) { static_cast<X11FormWindow*>(window)->EndOnLostConnection(); },
                    this);
    static const std::string ok = FltkLiteral("OK", FltkPlace::Label);
    fl_close = ok.c_str();  // the one button of every box
    signalFd_ = InstallCloseSignals();
    Fl::add_fd(signalFd_, FL_READ, OnCloseSignal, this);
}

X11FormWindow::~X11FormWindow() {
    Fl::remove_fd(signalFd_);
    Fl::remove_timeout(OnTimer1, this);
}

int X11FormWindow::ConnectionFd() const { return FltkConnectionFd(); }

void X11FormWindow::SetNotice(std::string title, std::string text) {
    noticeTitle_ = std::move(title);
    noticeText_ = std::move(text);
}

// --- The life of the window --------------------------------------------

void X11FormWindow::CreateForm(WindowEvents& events) {
    events_ = &events;
    closed_ = false;
    form_ = std::make_unique<FltkForm>(
        FltkDisplayDpi(), [this] { SetTimerInterval(layout::kTimer1Interval); }, OnClose, this);
}

void X11FormWindow::ShowForm() {
    form_->Window().show();
    form_->List1().take_focus();
    if (!noticeText_.empty()) ShowNoticeWindow(noticeTitle_, noticeText_);
    Fl::flush();
}

void X11FormWindow::HideForm() { form_->Window().hide(); }

void X11FormWindow::RunEventLoop() {
    while (!closed_) Fl::wait(1e20);
}

void X11FormWindow::StopEventLoop() { closed_ = true; }

void X11FormWindow::OnClose(Fl_Widget*, void* data) {
    // FLTK also calls the window's callback for Escape; that is no close.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    static_cast<X11FormWindow*>(data)->events_->Close();
}

void X11FormWindow::OnCloseSignal(int fd, void* data) {
    X11FormWindow& window = *static_cast<X11FormWindow*>(data);
    const int signal = TakeCloseSignal(fd);
    if (signal == 0) return;
    // Every box is a failure box that the end of the program follows; a
    // signal under it ends the program now, as the signal's default would.
    if (window.boxOpen_) {
        std::fflush(nullptr);
        _exit(128 + signal);
    }
    if (window.form_ && !window.closed_) window.events_->Close();
}

void X11FormWindow::OnTimer1(void* data) {
    X11FormWindow& window = *static_cast<X11FormWindow*>(data);
    // Re-armed first, so the period counts from when this tick fell due,
    // however long the cycle that it runs takes.
    Fl::repeat_timeout(window.timerInterval_ / 1000.0, OnTimer1, data);
    // FLTK runs due timers before it reads the X events and the signal
    // pipe: a close that waits there (after a stalled X server, say) goes
    // before the tick.
    window.PumpEvents();
    if (window.closed_) return;
    if (window.beforeTick_) window.beforeTick_();
    window.events_->Tick();
}

void X11FormWindow::SetTimerInterval(int milliseconds) {
    Fl::remove_timeout(OnTimer1, this);
    timerInterval_ = milliseconds > 0 ? milliseconds : 0;
    if (timerInterval_ > 0) Fl::add_timeout(timerInterval_ / 1000.0, OnTimer1, this);
}

void X11FormWindow::PumpEvents() {
    Fl::check();
    // Fl::check reads no descriptor while X events are queued; a close
    // signal is not left for later.
    pollfd signal = {signalFd_, POLLIN, 0};
    if (poll(&signal, 1, 0) > 0) OnCloseSignal(signalFd_, this);
}

void X11FormWindow::EndOnLostConnection() {
    // The window list's connection outlives FLTK's when only the window's
    // client was killed (xkill); with the server, both go.
    static bool ending = false;
    const bool serverGone = !serverAnswers_ || !serverAnswers_();
    std::fprintf(stderr, "Tolvane: %s %s\n",
                 serverGone ? "lost the connection to the X server" : "its window was killed on the X server",
                 FltkDisplayName().c_str());
    std::fflush(stderr);
    // The log needs no display: the close logs "Stopped" and ends the
    // program, with a failure status. Not under a box, which ends the
    // program itself, nor when the close itself loses the connection.
    if (ending || !form_ || closed_ || boxOpen_) _exit(1);
    ending = true;
    endStatus_ = 1;
    events_->Close();
    _exit(1);
}

// --- Boxes and the end ---------------------------------------------------

void X11FormWindow::ShowMessageBox(const std::string& prompt, int style, const std::string& title) {
    // For whoever started Tolvane from a terminal, and for its tests:
    // "Tolvane: TITLE: PROMPT", the title left out when it is Tolvane's.
    if (title == layout::kCaption) std::fprintf(stderr, "Tolvane: %s\n", prompt.c_str());
    else std::fprintf(stderr, "Tolvane: %s: %s\n", title.c_str(), prompt.c_str());
    std::fflush(stderr);

    // A box shows a CR LF line end as one line break.
    std::string shown;
    for (size_t i = 0; i < prompt.size(); ++i) {
        if (prompt[i] == '\r' && i + 1 < prompt.size() && prompt[i + 1] == '\n') continue;
        shown += prompt[i];
    }
    // FLTK sizes a box to its text on one line: the text is wrapped here to
    // fit the screen that FLTK shows the box on, OK button and all.
    fl_message_font(FL_HELVETICA, FL_NORMAL_SIZE);
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    const std::string label = FitOnScreen(shown, INT_MAX, kBoxChromeWidth, kBoxChromeHeight);
    boxOpen_ = true;
    fl_message_title(FltkLiteral(title, FltkPlace::WindowCaption).c_str());
    if (style == kStyleError) fl_alert("%s", label.c_str());
    else fl_message("%s", label.c_str());
    boxOpen_ = false;
}

void X11FormWindow::EndProgram() {
    std::fflush(nullptr);
    _exit(endStatus_);
}
