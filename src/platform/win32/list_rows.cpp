// List1's rows.
#include "platform/win32/seam_text.h"
#include "platform/win32/win32_host.h"
#include "text/row_text.h"

namespace {

[[noreturn]] void ThrowRowFailure(LRESULT result, const std::string& what) {
    if (result == LB_ERRSPACE) throw HostError(kErrorOutOfMemory, "List1: out of memory " + what);
    throw HostError(kErrorDisplay, "List1: cannot " + what);
}

}  // namespace

void Win32Host::ClearRows() { SendMessageW(list1_, LB_RESETCONTENT, 0, 0); }

void Win32Host::AppendRow(const std::string& text) {
    // The settings are loaded before the window is shown: the list paints
    // once when it appears, not once per row.
    if (!listRedrawOff_ && !IsWindowVisible(form_)) {
        SendMessageW(list1_, WM_SETREDRAW, FALSE, 0);
        listRedrawOff_ = true;
    }
    const std::wstring row = SeamToWide(RowText(text));
    const LRESULT result = SendMessageW(list1_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    if (result == LB_ERR || result == LB_ERRSPACE) ThrowRowFailure(result, "add the row \"" + text + "\"");
}

void Win32Host::ResumeListRedraw() {
    if (!listRedrawOff_) return;
    listRedrawOff_ = false;
    SendMessageW(list1_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list1_, nullptr, TRUE);
}

void Win32Host::SetRowText(int16_t row, const std::string& text) {
    const LRESULT count = SendMessageW(list1_, LB_GETCOUNT, 0, 0);
    if (row < 0 || row >= count) throw SubscriptOutOfRange(row, 0, static_cast<long>(count) - 1);

    // A list box has no "set text": the row is replaced, and the selection
    // and the scroll position are put back as they were.
    const LRESULT selected = SendMessageW(list1_, LB_GETCURSEL, 0, 0);
    const LRESULT top = SendMessageW(list1_, LB_GETTOPINDEX, 0, 0);
    const bool redrawOn = !listRedrawOff_;
    if (redrawOn) SendMessageW(list1_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list1_, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    const std::wstring wide = SeamToWide(RowText(text));
    const LRESULT result =
        SendMessageW(list1_, LB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(wide.c_str()));
    if (selected == row) SendMessageW(list1_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageW(list1_, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    if (redrawOn) {
        SendMessageW(list1_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list1_, nullptr, TRUE);
    }
    if (result == LB_ERR || result == LB_ERRSPACE)
        ThrowRowFailure(result, "set row " + std::to_string(row) + " to \"" + text + "\"");
}

void Win32Host::Redraw() {
    RedrawWindow(list1_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}
