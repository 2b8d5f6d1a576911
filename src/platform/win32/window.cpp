// Form1 as a Win32 window: its creation, its events, the pump and the boxes.
#include <algorithm>
#include <cmath>

#include "app/layout.h"
#include "platform/win32/seam_text.h"
#include "platform/win32/system_error.h"
#include "platform/win32/win32_host.h"

namespace {

constexpr UINT_PTR kTimer1Id = 1;
// Not IDOK or IDCANCEL: IsDialogMessage sends those for Enter and Escape.
constexpr int kList1Id = 101;
constexpr int kLabel1Id = 102;
constexpr int kIconId = 1;
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW;

struct Dpi {
    int x = 96, y = 96;
};

Dpi ScreenDpi() {
    Dpi dpi;
    if (HDC screen = GetDC(nullptr)) {
        dpi.x = GetDeviceCaps(screen, LOGPIXELSX);
        dpi.y = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    return dpi;
}

struct Place {
    int left, top, width, height;
};

Place ToPixels(const layout::Box& box, const Dpi& dpi) {
    return {layout::ToPixels(box.left, dpi.x), layout::ToPixels(box.top, dpi.y),
            layout::ToPixels(box.width, dpi.x), layout::ToPixels(box.height, dpi.y)};
}

[[noreturn]] void ThrowCreateFailure(const char* what) {
    const DWORD code = GetLastError();
    throw SystemError(kErrorDisplay, std::string("Cannot create ") + what, code);
}

}  // namespace

HICON Win32Host::LoadIconImage(int widthMetric, int heightMetric) const {
    return static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                         GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), 0));
}

void Win32Host::RegisterFormClass() {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance_;
    windowClass.hIcon = LoadIconImage(SM_CXICON, SM_CYICON);
    windowClass.hIconSm = LoadIconImage(SM_CXSMICON, SM_CYSMICON);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&windowClass)) ThrowCreateFailure("the window class");
}

void Win32Host::CreateForm(WindowEvents& events) {
    events_ = &events;
    RegisterFormClass();
    const Dpi dpi = ScreenDpi();

    RECT frame = {0, 0, layout::ToPixels(layout::kClientWidth, dpi.x),
                  layout::ToPixels(layout::kClientHeight, dpi.y)};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, 0);
    form_ = CreateWindowExW(0, kWindowClass, SeamToWide(layout::kCaption).c_str(), kFormStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            instance_, this);
    if (!form_) ThrowCreateFailure("Form1");
    WatchDesktop();

    const Place list = ToPixels(layout::kList1, dpi);
    // The list keeps the height of the layout instead of shrinking to whole rows.
    list1_ = CreateWindowExW(0, L"LISTBOX", L"",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOTIFY |
                                 LBS_NOINTEGRALHEIGHT,
                             list.left, list.top, list.width, list.height, form_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kList1Id)), instance_, nullptr);
    if (!list1_) ThrowCreateFailure("List1");
    SendMessageW(list1_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);

    // Timer1 counts from its creation, not from the showing of the window.
    if (!SetTimer(form_, kTimer1Id, layout::kTimer1Interval, nullptr)) ThrowCreateFailure("Timer1");

    const Place label = ToPixels(layout::kLabel1, dpi);
    label1_ = CreateWindowExW(0, L"STATIC", SeamToWide(layout::kLabel1Text).c_str(),
                              WS_CHILD | WS_VISIBLE | SS_LEFT, label.left, label.top, label.width, label.height, form_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLabel1Id)), instance_, nullptr);
    if (!label1_) ThrowCreateFailure("Label1");
    const int fontHeight = -static_cast<int>(std::lround(layout::kLabel1FontPoints * dpi.y / 72.0));
    label1Font_ = CreateFontW(fontHeight, 0, 0, 0, layout::kLabel1FontWeight, FALSE, FALSE, FALSE,
                              ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, SeamToWide(layout::kLabel1Font).c_str());
    if (label1Font_) SendMessageW(label1_, WM_SETFONT, reinterpret_cast<WPARAM>(label1Font_), FALSE);

    // The title bar and the taskbar each take the image of their own size.
    if (HICON icon = LoadIconImage(SM_CXICON, SM_CYICON))
        SendMessageW(form_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    if (HICON icon = LoadIconImage(SM_CXSMICON, SM_CYSMICON))
        SendMessageW(form_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void Win32Host::ShowForm() {
    ResumeListRedraw();
    ShowWindow(form_, SW_SHOWNORMAL);
    UpdateWindow(form_);
    SetFocus(list1_);
}

void Win32Host::HideForm() { ShowWindow(form_, SW_HIDE); }

void Win32Host::RunEventLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
}

void Win32Host::StopEventLoop() { PostQuitMessage(0); }

void Win32Host::Dispatch(MSG& message) {
    lookup_.EventsPumped();
    // IsDialogMessage gives the keyboard to the controls as a dialog would
    // (Tab, arrows), so the list keeps the focus.
    if (form_ && IsDialogMessageW(form_, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void Win32Host::PumpEvents() {
    lookup_.EventsPumped();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Leave it for the message loop.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Dispatch(message);
    }
}

void Win32Host::WaitForEvents(int milliseconds) {
    // The end of a started process that is waited for ends the wait too;
    // once seen here, its handle (signalled for good) waits no more.
    const DWORD count = static_cast<DWORD>(std::min<size_t>(processEnds_.size(), MAXIMUM_WAIT_OBJECTS - 1));
    DWORD timeout = milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds);
    // While each started process can end the wait by itself, the lookup
    // tells how long nothing else can change what a poll finds.
    if (count > 0 && count == processEnds_.size()) {
        const TitleLookup::QuietWait plan = lookup_.PlanWait(timeout);
        const bool processEnded =
            plan.pause > 0 && WaitForMultipleObjects(count, processEnds_.data(), FALSE, plan.pause) != WAIT_TIMEOUT;
        if (!processEnded) timeout = plan.sleep;  // else the wait below sees the end at once
    }
    const DWORD woke =
        MsgWaitForMultipleObjectsEx(count, processEnds_.data(), timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    const DWORD ended = woke - WAIT_OBJECT_0;
    if (ended < count) processEnds_.erase(processEnds_.begin() + ended);
    lookup_.EventsWaited();
}

void Win32Host::SetTimerInterval(int milliseconds) {
    if (!form_) return;
    if (milliseconds <= 0) {
        KillTimer(form_, kTimer1Id);
        return;
    }
    if (!SetTimer(form_, kTimer1Id, static_cast<UINT>(milliseconds), nullptr)) {
        const DWORD code = GetLastError();
        throw SystemError(kErrorDisplay, "Cannot set Timer1 to " + std::to_string(milliseconds) + " ms",
                          code);
    }
}

void Win32Host::ShowMessageBox(const std::string& prompt, int style, const std::string& title) {
    // A box during the load has no visible window to belong to.
    HWND owner = form_ && IsWindowVisible(form_) ? form_ : nullptr;
    MessageBoxW(owner, SeamToWide(prompt).c_str(), SeamToWide(title).c_str(), static_cast<UINT>(style));
}

LRESULT CALLBACK Win32Host::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* host = reinterpret_cast<Win32Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!host) return DefWindowProcW(window, message, wParam, lParam);
    // No exception may unwind through the system's code that called us.
    try {
        return host->HandleMessage(window, message, wParam, lParam);
    } catch (...) {
        host->events_->EndWithUncaughtError();
        return 0;
    }
}

LRESULT Win32Host::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam != kTimer1Id) break;
        events_->Tick();
        return 0;
    case WM_CLOSE:
        events_->Close();
        return 0;
    case WM_QUERYENDSESSION:
        // Tolvane never holds up a logoff or a shutdown.
        return TRUE;
    case WM_ENDSESSION:
        // The session ends (logoff, shutdown): the window closes as at any
        // other close, so that the log ends with "Stopped"; the system may
        // end the process as soon as this returns. FALSE: it goes on.
        if (wParam) events_->Close();
        return 0;
    case WM_SETFOCUS:
        // Whenever Form1 gets the focus back, List1 takes it.
        if (list1_) SetFocus(list1_);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
