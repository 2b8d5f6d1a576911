// win_probe_hook.dll: what win_probe reads from inside Tolvane's process.
//
// Font handles mean nothing outside the process that made them (Wine even
// answers WM_GETFONT from another process with 0), so win_probe hooks
// Tolvane's thread with this DLL and sends a message that makes the hook
// copy a control's LOGFONT into shared memory.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "win_probe_hook.h"

extern "C" __declspec(dllexport) LRESULT CALLBACK ProbeCallWndProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        static const UINT readFont = RegisterWindowMessageA(kProbeReadFontMessage);
        if (sent->message == readFont) {
            if (HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, kProbeFontMapping)) {
                if (auto* reading = static_cast<FontReading*>(
                        MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(FontReading)))) {
                    HWND control = reinterpret_cast<HWND>(sent->wParam);
                    HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
                    reading->hasFont = font != nullptr;
                    reading->read = font && GetObjectA(font, sizeof reading->font, &reading->font) ==
                                                sizeof reading->font;
                    UnmapViewOfFile(reading);
                }
                CloseHandle(mapping);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
