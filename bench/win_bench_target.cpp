// win_bench_target.exe: a watched program for the benchmarks. Opens its
// top-level window(s) after a delay and notes, for the latency figures, the
// real time just before it makes each window.
//
//   win_bench_target --title TEXT [--count N] [--length L] [--delay MS | --never]
//                    [--close-after MS] [--stamp FILE] [--churn RATE]
// --count N opens N windows captioned TEXT1 .. TEXTN instead of one
// captioned TEXT; --length L gives each window, once made, a caption of L
// characters, padded with "x"; --close-after ends it MS ms after they were shown; --stamp
// appends "started <pid> <us>" at the start, "appeared <pid> <us> <caption>"
// just before each window is made (a lookup may find a window before the
// call that makes it has returned) and "made ..." once that call returned
// (us: microseconds of the real time since 1970, the clock that the Linux
// side reads as well). --churn
// also makes and destroys RATE windows a second ("Churn 1", "Churn 2", ...,
// about a hundred alive at a time), as a busy desktop does, and stamps
// "churned <pid> <us> <made so far>" at every hundred made. They stay hidden: under
// Wine without a window manager, destroying a shown window takes 2 s.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

std::string title = "win_bench_target";
long count = 0, length = 0, closeAfter = -1, churnRate = 0;
const char* stampFile = nullptr;
UINT_PTR openTimer = 0, closeTimer = 0, churnTimer = 0;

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

// The wide call: Wine's CreateWindowExA makes no window with a caption of
// 32,768 characters or more.
HWND MakeWindow(const wchar_t* windowClass, const std::string& caption) {
    const std::wstring wide(caption.begin(), caption.end());  // ASCII
    return CreateWindowExW(0, windowClass, wide.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 240, 100,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Makes the windows that are due by now at churnRate a second, and destroys
// the oldest beyond a hundred.
void Churn() {
    static std::deque<HWND> alive;
    static long long made = 0;
    static const ULONGLONG start = GetTickCount64();
    while (made < static_cast<long long>(GetTickCount64() - start) * churnRate / 1000) {
        alive.push_back(MakeWindow(L"WinBenchChurn", "Churn " + std::to_string(++made)));
        if (made % 100 == 0)
            Stamp("churned " + std::to_string(GetCurrentProcessId()) + " " + std::to_string(RealTimeUs()) + " " +
                  std::to_string(made));
        if (alive.size() > 100) {
            DestroyWindow(alive.front());
            alive.pop_front();
        }
    }
}

void OpenWindows() {
    std::vector<std::string> captions;
    if (count <= 0) captions.push_back(title);
    for (long k = 1; k <= count; ++k) captions.push_back(title + std::to_string(k));
    const std::string pid = std::to_string(GetCurrentProcessId());
    for (std::string& caption : captions) {
        Stamp("appeared " + pid + " " + std::to_string(RealTimeUs()) + " " + caption);
        HWND window = MakeWindow(L"WinBenchTarget", length > 0 ? "" : caption);
        // Wine's CreateWindowExW makes no window with a caption of millions.
        if (length > 0) {
            caption.resize(static_cast<size_t>(length), 'x');
            SetWindowTextW(window, std::wstring(caption.begin(), caption.end()).c_str());
        }
        Stamp("made " + pid + " " + std::to_string(RealTimeUs()) + " " + caption);
        // SW_SHOWDEFAULT takes the show state that the starter asked for.
        ShowWindow(window, SW_SHOWDEFAULT);
    }
    if (closeAfter >= 0) closeTimer = SetTimer(nullptr, 0, static_cast<UINT>(closeAfter), OnTimer);
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    if (id == churnTimer) return Churn();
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
        else if (arg == "--length" && more) length = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--churn" && more) churnRate = std::strtol(argv[++i], nullptr, 10);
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
    windowClass.lpfnWndProc = DefWindowProcA;  // its windows come and go
    windowClass.lpszClassName = "WinBenchChurn";
    RegisterClassA(&windowClass);

    if (!never) {
        if (delay <= 0) OpenWindows();
        else openTimer = SetTimer(nullptr, 0, static_cast<UINT>(delay), OnTimer);
    }
    if (churnRate > 0) churnTimer = SetTimer(nullptr, 0, 10, OnTimer);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
