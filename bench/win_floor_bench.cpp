// win_floor_bench.exe: the physical floor of the Windows figures, under Wine
// (where every wait and every window is a call into the Wine server):
//   win_floor_bench RUNS [ENTRIESxWINDOWS ...]
// wake_us: one timer wake (a waitable timer due at once, waited for), the
//   median of RUNS * 10;
// cycle_us_ExW: that wake plus one hash probe per entry among the captions
//   of W windows (bench/floor_probes.h), the least a cycle can cost;
// event_ms: one event's delivery, the median of RUNS: a window made by this
//   thread, its creation event read by an out-of-context event hook of
//   another thread, timed from just before the window is made (as the
//   latency figures are); making_ms: the making (CreateWindowExW) alone.
// Prints them on one line, "key=value" separated by spaces.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "floor_probes.h"

namespace {

const wchar_t kClass[] = L"WinFloorBench";
HANDLE delivered;
std::atomic<double> deliveredAt{0};

double TimerWakeSeconds(int runs) {
    HANDLE timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    std::vector<double> walls;
    for (int k = 0; k < runs; ++k) {
        LARGE_INTEGER due;
        due.QuadPart = -1;  // 100 ns from now
        const double start = FloorSeconds();
        SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
        WaitForSingleObject(timer, 1000);
        walls.push_back(FloorSeconds() - start);
    }
    CloseHandle(timer);
    return FloorMedian(walls);
}

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    const double now = FloorSeconds();  // before the check, which asks the server
    wchar_t name[32] = {};
    if (object != OBJID_WINDOW || child != CHILDID_SELF || !GetClassNameW(window, name, 32) ||
        std::wstring(name) != kClass)
        return;
    deliveredAt = now;
    SetEvent(delivered);
}

DWORD WINAPI Listen(LPVOID ready) {
    SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, OnEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists
    SetEvent(static_cast<HANDLE>(ready));
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}

// Medians of the delivery and of the making, in s; false when an event did not come.
bool EventDelivery(int runs, double& delivery, double& making) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    RegisterClassW(&windowClass);
    delivered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE listener = CreateThread(nullptr, 0, Listen, ready, 0, nullptr);
    WaitForSingleObject(ready, 10000);
    std::vector<double> deliveries, makings;
    for (int k = 0; k < runs; ++k) {
        const std::wstring caption = L"Floor Event " + std::to_wstring(k);
        const double start = FloorSeconds();
        HWND window = CreateWindowExW(0, kClass, caption.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 100, 40, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
        makings.push_back(FloorSeconds() - start);
        if (!window || WaitForSingleObject(delivered, 10000) != WAIT_OBJECT_0) return false;
        deliveries.push_back(deliveredAt - start);
        DestroyWindow(window);
        Sleep(20);
    }
    PostThreadMessageW(GetThreadId(listener), WM_QUIT, 0, 0);
    WaitForSingleObject(listener, 5000);
    delivery = FloorMedian(deliveries);
    making = FloorMedian(makings);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = FloorRuns(argc, argv);
    if (!runs) return 2;
    const double wake = TimerWakeSeconds(runs * 10);
    double delivery = 0, making = 0;
    if (!EventDelivery(runs, delivery, making)) {
        std::fprintf(stderr, "win_floor_bench: no creation event came within 10 s\n");
        return 1;
    }
    std::printf("wake_us=%.3f event_ms=%.4f making_ms=%.4f", wake * 1e6, delivery * 1e3, making * 1e3);
    return PrintCycleFloors(argc, argv, wake, runs) ? 0 : 2;
}
