// win_bench_target.exe: a watched program for the benchmarks. Opens its
// top-level window(s) after a delay and notes, for the latency figures, the
// real time at which each window appeared.
//
//   win_bench_target --title TEXT [--count N] [--delay MS | --never]
//                    [--close-after MS] [--stamp FILE]
// --count N opens N windows captioned TEXT1 .. TEXTN instead of one
// captioned TEXT; --close-after ends it MS ms after they were shown;
// --stamp appends "started <pid> <us>" at the start and "appeared <pid> <us>
// <caption>" once each window exists with its caption, which is when
// FindWindowA can find it, before it is shown (us: microseconds of the real
// time since 1970, the clock that the Linux side reads as well).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string title = "win_bench_target";
long count = 0, closeAfter = -1;
const char* stampFile = nullptr;
UINT_PTR openTimer = 0, closeTimer = 0;

long long RealTimeUs() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const long long ticks = (static_cast<long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return (ticks - 116444736000000000LL) / 10;  // 100 ns units since 1601
}

void Stamp(const std::string& line) {
    if (!stampFile) return;
    if (FILE* file = std::fopen(stampFile, "ab")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);

void OpenWindows() {
    std::vector<std::string> captions;
    if (count <= 0) captions.push_back(title);
    for (long k = 1; k <= count; ++k) captions.push_back(title + std::to_string(k));
    const std::string pid = std::to_string(GetCurrentProcessId());
    for (const std::string& caption : captions) {
        HWND window = CreateWindowExA(0, "WinBenchTarget", caption.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                      CW_USEDEFAULT, 240, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        Stamp("appeared " + pid + " " + std::to_string(RealTimeUs()) + " " + caption);
        // SW_SHOWDEFAULT takes the show state that the starter asked for.
        ShowWindow(window, SW_SHOWDEFAULT);
    }
    if (closeAfter >= 0) closeTimer = SetTimer(nullptr, 0, static_cast<UINT>(closeAfter), OnTimer);
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (id == openTimer) OpenWindows();
    if (id == closeTimer) PostQuitMessage(0);
}

}  // namespace

int main(int argc, char** argv) {
    long delay = 0;
    bool never = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--title" && more) title = argv[++i];
        else if (arg == "--count" && more) count = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--delay" && more) delay = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--close-after" && more) closeAfter = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--stamp" && more) stampFile = argv[++i];
        else if (arg == "--never") never = true;
        else {
            std::fprintf(stderr, "win_bench_target: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    Stamp("started " + std::to_string(GetCurrentProcessId()) + " " + std::to_string(RealTimeUs()));

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = TargetProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "WinBenchTarget";
    RegisterClassA(&windowClass);

    if (!never) {
        if (delay <= 0) OpenWindows();
        else openTimer = SetTimer(nullptr, 0, static_cast<UINT>(delay), OnTimer);
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
