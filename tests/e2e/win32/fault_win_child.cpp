// fault_win_child.exe: a watched program that reports which handles it
// holds from the moment it starts, so a test can tell what its starter
// passed on to it.
//
//   fault_win_child REPORT TITLE
//
// Before it opens anything, writes to REPORT one line per valid handle value
// below 0x10000:  "handle 0xH inherit=0|1 type=T name=PATH"  (T: disk,
// char, pipe, other; PATH for files only), then "std in=0xH out=0xH
// err=0xH" and "pid N"; then opens a top-level window titled TITLE and
// lives until that window is closed.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

const char* TypeName(DWORD type) {
    switch (type) {
    case FILE_TYPE_DISK: return "disk";
    case FILE_TYPE_CHAR: return "char";
    case FILE_TYPE_PIPE: return "pipe";
    default: return "other";
    }
}

std::string Report() {
    std::string out;
    char line[1024];
    for (uintptr_t value = 4; value < 0x10000; value += 4) {
        HANDLE handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (!GetHandleInformation(handle, &flags)) continue;
        const DWORD type = GetFileType(handle);
        char name[MAX_PATH * 2] = "";
        if (type == FILE_TYPE_DISK) GetFinalPathNameByHandleA(handle, name, sizeof name, FILE_NAME_NORMALIZED);
        std::snprintf(line, sizeof line, "handle 0x%llx inherit=%d type=%s name=%s\r\n",
                      static_cast<unsigned long long>(value), (flags & HANDLE_FLAG_INHERIT) ? 1 : 0,
                      TypeName(type), name);
        out += line;
    }
    std::snprintf(line, sizeof line, "std in=0x%llx out=0x%llx err=0x%llx\r\npid %lu\r\n",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(GetStdHandle(STD_INPUT_HANDLE))),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(GetStdHandle(STD_OUTPUT_HANDLE))),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(GetStdHandle(STD_ERROR_HANDLE))),
                  GetCurrentProcessId());
    return out + line;
}

LRESULT CALLBACK ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    // Taken before anything of ours is open.
    const std::string report = Report();
    if (FILE* file = std::fopen(argv[1], "wb")) {
        std::fwrite(report.data(), 1, report.size(), file);
        std::fclose(file);
    }

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ChildProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "FaultWinChild";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "FaultWinChild", argv[2], WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  240, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
