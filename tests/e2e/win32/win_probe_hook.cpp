// win_probe_hook.dll: what win_probe reads from inside Tolvane's process.
//
// Font and icon handles mean nothing outside the process that made them
// (Wine even answers WM_GETFONT and WM_GETICON from another process with
// 0), so win_probe hooks Tolvane's thread with this DLL and sends it a
// message on which the hook copies what it reads into shared memory.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "win_probe_hook.h"

namespace {

SIZE IconSize(HWND window, WPARAM which) {
    SIZE size = {0, 0};
    HICON icon = reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, which, 0));
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info)) return size;
    BITMAP bitmap = {};
    if (GetObjectA(info.hbmMask, sizeof bitmap, &bitmap)) {
        size.cx = bitmap.bmWidth;
        // Without a colour bitmap the mask holds the AND and XOR halves.
        size.cy = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;
    }
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return size;
}

void Read(HWND window, WindowReading& reading) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    reading.hasFont = font != nullptr;
    reading.fontRead = font && GetObjectA(font, sizeof reading.font, &reading.font) == sizeof reading.font;
    reading.bigIcon = IconSize(window, ICON_BIG);
    reading.smallIcon = IconSize(window, ICON_SMALL);
    reading.done = 1;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK ProbeCallWndProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        static const UINT readMessage = RegisterWindowMessageA(kProbeReadMessage);
        if (sent->message == readMessage) {
            if (HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, kProbeMapping)) {
                if (auto* reading = static_cast<WindowReading*>(
                        MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(WindowReading)))) {
                    Read(reinterpret_cast<HWND>(sent->wParam), *reading);
                    UnmapViewOfFile(reading);
                }
                CloseHandle(mapping);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
