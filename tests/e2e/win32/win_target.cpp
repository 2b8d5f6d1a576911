// win_target.exe: a stand-in for a watched program.
//
//   win_target --title CAPTION | --title-file FILE
//              [--delay MS | --never] [--exit] [--close-after MS] [--starts FILE]
//              [--count N] [--rename-after MS]
//              [--hidden CAPTION] [--also-file FILE]
//
// Appends "start <pid>" to FILE at every start (so a test can count starts
// and end the process), then opens a top-level window titled CAPTION after
// MS milliseconds, or never, and appends "shown <ms since 1970>" once it
// exists (created; shown just after). --exit ends it at once; --close-after closes it that long after
// its start. Its window closes as any window does. --count opens N windows
// instead, titled CAPTION followed by 1 to N. --rename-after opens the
// window as "CAPTION (loading)" and gives it CAPTION that much later.
// --title-file takes the caption from a file, as its bytes in the system
// code page, which a command line given through Wine would convert.
// --hidden also opens a window titled CAPTION that is never shown;
// --also-file also opens a shown window captioned with the bytes of FILE.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string title = "win_target";
std::vector<std::string> hiddenTitles, alsoTitles;
const char* starts = nullptr;
long count = 0, renameAfter = -1;
HWND renamed = nullptr;
UINT_PTR openTimer = 0, closeTimer = 0, renameTimer = 0;

void Record(const char* what, unsigned long long value) {
    if (!starts) return;
    // Targets started together record into one file, and an append under
    // Wine seeks to the end and then writes, so that two of them overwrite
    // each other: one records at a time, under a mutex of the prefix.
    HANDLE turn = CreateMutexA(nullptr, FALSE, "win_target records");
    if (turn) WaitForSingleObject(turn, INFINITE);
    if (FILE* file = std::fopen(starts, "ab")) {
        std::fprintf(file, "%s %llu\r\n", what, value);
        std::fclose(file);
    }
    if (turn) {
        ReleaseMutex(turn);
        CloseHandle(turn);
    }
}

std::string FileBytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);

// The caption's bytes are in the system code page, as CreateWindowExA takes
// them; converted here, since Wine's CreateWindowExA makes no window with a
// caption of 32,768 characters or more.
HWND CreateTargetWindow(const std::string& caption) {
    std::wstring wide(caption.size(), L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, caption.data(), static_cast<int>(caption.size()),
                                                        &wide[0], static_cast<int>(wide.size()))));
    return CreateWindowExW(0, L"WinTarget", wide.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320,
                           120, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void OpenWindows() {
    std::vector<HWND> windows;
    if (count <= 0) windows.push_back(CreateTargetWindow(renameAfter >= 0 ? title + " (loading)" : title));
    for (long k = 1; k <= count; ++k) windows.push_back(CreateTargetWindow(title + std::to_string(k)));
    for (const std::string& caption : alsoTitles) windows.push_back(CreateTargetWindow(caption));
    for (const std::string& caption : hiddenTitles) CreateTargetWindow(caption);
    // A lookup finds a window from its creation on, shown or not.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    Record("shown", (ticks - 116444736000000000ull) / 10000);  // 100 ns since 1601 -> ms since 1970
    // SW_SHOWDEFAULT takes the show state that the starter asked for.
    for (HWND window : windows) ShowWindow(window, SW_SHOWDEFAULT);
    if (renameAfter >= 0) {
        renamed = windows.front();
        renameTimer = SetTimer(nullptr, 0, static_cast<UINT>(renameAfter), OnTimer);
    }
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (id == openTimer) OpenWindows();
    if (id == closeTimer) PostQuitMessage(0);
    if (id == renameTimer) SetWindowTextA(renamed, title.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    long delay = 0, closeAfter = -1;
    bool never = false, exitAtOnce = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--title" && more) title = argv[++i];
        else if (arg == "--title-file" && more) title = FileBytes(argv[++i]);
        else if (arg == "--also-file" && more) alsoTitles.push_back(FileBytes(argv[++i]));
        else if (arg == "--hidden" && more) hiddenTitles.push_back(argv[++i]);
        else if (arg == "--delay" && more) delay = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--close-after" && more) closeAfter = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--starts" && more) starts = argv[++i];
        else if (arg == "--count" && more) count = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--rename-after" && more) renameAfter = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--never") never = true;
        else if (arg == "--exit") exitAtOnce = true;
        else {
            std::fprintf(stderr, "win_target: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    Record("start", GetCurrentProcessId());
    if (exitAtOnce) return 0;

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = TargetProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "WinTarget";
    RegisterClassA(&windowClass);

    if (!never) {
        if (delay <= 0) OpenWindows();
        else openTimer = SetTimer(nullptr, 0, static_cast<UINT>(delay), OnTimer);
    }
    if (closeAfter >= 0) closeTimer = SetTimer(nullptr, 0, static_cast<UINT>(closeAfter), OnTimer);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
