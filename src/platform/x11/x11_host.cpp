#include "platform/x11/x11_host.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/layout.h"
#include "platform/x11/child_exits.h"
#include "platform/x11/close_signals.h"
#include "platform/x11/executable_directory.h"
#include "platform/x11/form_window.h"
#include "platform/x11/posix_file.h"
#include "platform/x11/process_start.h"
#include "platform/x11/system_error.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window_list.h"
#include "platform/gnome/gnome_session.h"
#include "platform/gnome/gnome_window_list.h"
#include "platform/wayland/notice_window.h"
#include "platform/wayland/wayland_desktop.h"
#include "platform/wayland/wayland_window_list.h"

namespace {

std::string DisplayNameToOpen(const char* displayName) {
    if (displayName && *displayName) return displayName;
    const char* fromEnvironment = std::getenv("DISPLAY");
    return fromEnvironment ? fromEnvironment : "";
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A Wayland desktop without a list that is GNOME, by its globals or by
// the session's name for it.
bool IsGnomeWithoutList(const WaylandWindowList::Opened& wayland) {
    return wayland.noWindowList &&
           (wayland.desktop == WaylandDesktop::Gnome || NamesGnome(Environment("XDG_CURRENT_DESKTOP")));
}

}  // namespace

X11Host::X11Host(const char* displayName) {
    const std::string name = DisplayNameToOpen(displayName);
    try {
        OpenFltkDisplay(name, [](void* host) { static_cast<X11Host*>(host)->EndOnLostConnection(); }, this);
    } catch (HostError& error) {
        // On a Wayland desktop, no X server means no XWayland.
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (wayland && *wayland) error.description = NoXServerError(error.description, wayland);
        throw;
    }
    WaylandWindowList::Opened wayland;
    if (!Environment("WAYLAND_DISPLAY").empty()) wayland = WaylandWindowList::Open(Environment("WAYLAND_DISPLAY"));
    // GNOME's windows come from Tolvane's GNOME Shell extension, whose
    // notice (it says its own) replaces that of a desktop without a list.
    if (IsGnomeWithoutList(wayland)) {
        GnomeWindowList::Opened gnome = GnomeWindowList::OpenFromEnvironment();
        gnome_ = std::move(gnome.list);
        if (gnome_) waylandNotice_ = gnome.problem;
    }
    if (!gnome_ && !wayland.problem.empty()) {
        std::fprintf(stderr, "Tolvane: %s%s", wayland.problem.c_str(), wayland.problem.back() == '\n' ? "" : "\n");
        std::fflush(stderr);
        if (wayland.noWindowList) waylandNotice_ = wayland.problem;
    }
    windows_ = std::make_unique<X11WindowList>(name.c_str());
    Fl::add_fd(windows_->Fd(), FL_READ, OnWindowListEvents, this);
    wayland_ = std::move(wayland.list);
    if (wayland_) Fl::add_fd(wayland_->Fd(), FL_READ, OnWaylandEvents, this);
    if (gnome_) Fl::add_fd(gnome_->Fd(), FL_READ, OnGnomeEvents, this);

    fl_close = "OK";  // the one button of every box
    InstallChildReaper();
    signalFd_ = InstallCloseSignals();
    if (signalFd_ >= 0) Fl::add_fd(signalFd_, FL_READ, OnCloseSignal, this);
}

X11Host::~X11Host() {
    if (windows_) Fl::remove_fd(windows_->Fd());
    if (wayland_ && wayland_->Fd() >= 0) Fl::remove_fd(wayland_->Fd());
    if (gnome_ && gnome_->Fd() >= 0) Fl::remove_fd(gnome_->Fd());
    if (signalFd_ >= 0) Fl::remove_fd(signalFd_);
    Fl::remove_timeout(OnTimer1, this);
}

// --- The life of the window --------------------------------------------

void X11Host::CreateForm() {
    closed_ = false;
    form_ = std::make_unique<FormWindow>(
        FltkDisplayDpi(), [this] { SetTimerInterval(layout::kTimer1Interval); }, OnClose, this);
}

void X11Host::ShowForm() {
    form_->Window().show();
    form_->List1().take_focus();
    if (!waylandNotice_.empty()) ShowNoticeWindow("Tolvane: Wayland", waylandNotice_);
    Fl::flush();
}

void X11Host::HideForm() { form_->Window().hide(); }

void X11Host::RunEventLoop() {
    while (!closed_) Fl::wait(1e20);
}

void X11Host::StopEventLoop() { closed_ = true; }

void X11Host::OnClose(Fl_Widget*, void* data) {
    // FLTK also calls the window's callback for Escape; that is no close.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    static_cast<X11Host*>(data)->program_.Close();
}

void X11Host::OnCloseSignal(int fd, void* data) {
    X11Host& host = *static_cast<X11Host*>(data);
    const int signal = TakeCloseSignal(fd);
    if (signal == 0) return;
    // Every box is a failure box that the end of the program follows; a
    // signal under it ends the program now, as the signal's default would.
    if (host.program_.MessageBoxOpen()) {
        std::fflush(nullptr);
        _exit(128 + signal);
    }
    if (host.form_ && !host.closed_) host.program_.Close();
}

void X11Host::OnTimer1(void* data) {
    X11Host& host = *static_cast<X11Host*>(data);
    // Re-armed first, so the period counts from when this tick fell due,
    // however long the cycle that it runs takes.
    Fl::repeat_timeout(host.timerInterval_ / 1000.0, OnTimer1, data);
    // FLTK runs due timers before it reads the X events and the signal
    // pipe: a close that waits there (after a stalled X server, say) goes
    // before the tick.
    host.PumpEvents();
    if (host.closed_) return;
    host.program_.Tick();
}

void X11Host::SetTimerInterval(int milliseconds) {
    Fl::remove_timeout(OnTimer1, this);
    timerInterval_ = milliseconds > 0 ? milliseconds : 0;
    if (timerInterval_ > 0) Fl::add_timeout(timerInterval_ / 1000.0, OnTimer1, this);
}

// --- Events --------------------------------------------------------------

void X11Host::OnWindowListEvents(int, void* data) {
    X11Host& host = *static_cast<X11Host*>(data);
    host.windows_->ProcessEvents();
    host.CheckConnection();
}

void X11Host::OnWaylandEvents(int fd, void* data) {
    X11Host& host = *static_cast<X11Host*>(data);
    host.wayland_->ProcessEvents();
    if (host.wayland_->ConnectionLost()) Fl::remove_fd(fd);
}

void X11Host::OnGnomeEvents(int fd, void* data) {
    X11Host& host = *static_cast<X11Host*>(data);
    host.gnome_->ProcessEvents();
    if (host.gnome_->ConnectionLost()) Fl::remove_fd(fd);
}

void X11Host::CheckConnection() {
    if (windows_->ConnectionLost()) EndOnLostConnection();
}

void X11Host::EndOnLostConnection() {
    // The window list's connection outlives FLTK's when only the window's
    // client was killed (xkill); with the server, both go.
    static bool ending = false;
    const bool serverGone = !windows_->ServerAnswers();
    std::fprintf(stderr, "Tolvane: %s %s\n",
                 serverGone ? "lost the connection to the X server" : "its window was killed on the X server",
                 FltkDisplayName().c_str());
    std::fflush(stderr);
    // The log needs no display: the close logs "Stopped" and ends the
    // program, with a failure status. Not under a box, which ends the
    // program itself, nor when the close itself loses the connection.
    if (ending || !form_ || closed_ || program_.MessageBoxOpen()) _exit(1);
    ending = true;
    endStatus_ = 1;
    program_.Close();
    _exit(1);
}

void X11Host::PumpEvents() {
    Fl::check();
    // Fl::check reads no descriptor while X events are queued; a close
    // signal is not left for later.
    pollfd signal = {signalFd_, POLLIN, 0};
    if (signalFd_ >= 0 && poll(&signal, 1, 0) > 0) OnCloseSignal(signalFd_, this);
}

void X11Host::WaitForEvents(int milliseconds) {
    // Fl::ready() also looks at the window list's connection and the pipe
    // of close signals, which FLTK watches for us; anything waiting, or a
    // timer due, ends the wait.
    if (Fl::ready()) return;
    // A child's end also ends it, through the reaper's pipe: emptied only
    // afterwards, so that an end after the caller last asked is never missed.
    pollfd fds[] = {{FltkConnectionFd(), POLLIN, 0}, {windows_->Fd(), POLLIN, 0},
                    {wayland_ ? wayland_->Fd() : -1, POLLIN, 0}, {gnome_ ? gnome_->Fd() : -1, POLLIN, 0},
                    {ChildEndsFd(), POLLIN, 0}, {signalFd_, POLLIN, 0}};
    poll(fds, sizeof fds / sizeof fds[0], milliseconds);  // a descriptor of -1 is skipped; EINTR (a child ended) ends the wait too
    TakeChildEnds();
}

// --- The desktop ---------------------------------------------------------

Presence X11Host::FindWindowA(const char*, const std::string& windowName) {
    const Presence onX11 = windows_->Find(windowName);
    CheckConnection();
    if (wayland_) return CombinePresence({onX11, wayland_->Find(windowName)});
    if (gnome_) return CombinePresence({onX11, gnome_->Find(windowName)});
    return onX11;
}

std::unique_ptr<StartedProgram> X11Host::StartProgram(const std::string& commandLine, int) {
    // X11 has no show state that a starting program would honour; the
    // program and its window manager place and focus its window.
    const uint64_t endsBefore = ChildProcess::ChildEndsSoFar();
    return std::make_unique<ChildProcess>(StartCommandLine(commandLine), endsBefore);
}

// --- Boxes and the end ---------------------------------------------------

void X11Host::ShowMessageBox(const std::string& prompt, int style, const std::string& title) {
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
    fl_message_title(title.c_str());
    if (style == kStyleError) fl_alert("%s", shown.c_str());
    else fl_message("%s", shown.c_str());
}

void X11Host::EndProgram() {
    std::fflush(nullptr);
    _exit(endStatus_);
}

// --- Files and clock -----------------------------------------------------

std::string X11Host::AppDirectory() { return ExecutableDirectory(); }

std::string X11Host::PathSeparator() { return "/"; }

LocalTime X11Host::CurrentTime() {
    const time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    LocalTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    return t;
}

std::unique_ptr<RawFile> X11Host::OpenFile(const std::string& path, OpenMode mode) {
    return OpenPosixFile(path, mode);
}

// --- List1 ---------------------------------------------------------------

void X11Host::ClearRows() { form_->List1().clear(); }

void X11Host::AppendRow(const std::string& text) { form_->List1().add(text.c_str()); }

void X11Host::SetRowText(int16_t row, const std::string& text) {
    Fl_Hold_Browser& list = form_->List1();
    if (row < 0 || row >= list.size()) throw SubscriptOutOfRange(row, 0, list.size() - 1);
    list.text(row + 1, text.c_str());
}

void X11Host::Redraw() {
    form_->List1().redraw();
    Fl::flush();
}
