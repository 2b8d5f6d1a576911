#pragma once
// One connection to a Wayland compositor, and the toplevel list read
// through it into a view. Nothing here waits, except WaitUntilStarted:
// Connect sends the first requests, and each ProcessEvents reads what has
// arrived and takes the start a step further when the compositor answers:
// its globals, then the first list on offer (wayland_desktop.h gives the
// order), then the windows that the list reports at once (KDE's list needs
// one more turn to describe the windows it names). Then the connection is
// current, until it fails.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/toplevel_view.h"

class ToplevelList;
struct wl_callback;
struct wl_display;
struct wl_registry;

class WaylandConnection {
public:
    enum class Stage { Starting, Current, Failed };

    // Connects to `display` (a socket name in XDG_RUNTIME_DIR or an
    // absolute path, as in WAYLAND_DISPLAY) without waiting, to fill
    // `view`. Null when there is no compositor to connect to now, with the
    // reason in `problem`.
    static std::unique_ptr<WaylandConnection> Connect(const std::string& display, ToplevelView& view,
                                                      std::string& problem);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    // Reads and dispatches what has arrived, without blocking.
    void ProcessEvents();
    // Reads until the start is done, giving the compositor up to
    // `milliseconds` for each answer.
    void WaitUntilStarted(int milliseconds);

    Stage CurrentStage() const { return stage_; }
    int Fd() const;
    // Once Failed: what failed, as "while DOING: WHAT".
    const std::string& Failure() const { return failure_; }
    // Once Failed at the start because the compositor offers no list: its globals.
    bool NoWindowList() const { return noWindowList_; }
    const std::vector<std::string>& Interfaces() const { return interfaces_; }

private:
    WaylandConnection(wl_display* display, ToplevelView& view);
    void ReadEvents(int timeoutMilliseconds);
    void AskForAnswer();
    void OnAnswer();
    void Fail(const char* doing, const std::string& what);
    void FailFromDisplay(const char* doing);
    static void OnGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version);
    static void OnGlobalRemove(void*, wl_registry*, uint32_t);

    struct Global {
        uint32_t name;
        uint32_t version;
    };

    wl_display* display_;
    ToplevelView& view_;
    wl_registry* registry_ = nullptr;
    wl_callback* answer_ = nullptr;  // the sync request that the compositor answers next
    int answers_ = 0;
    std::vector<std::string> interfaces_;
    std::vector<Global> globals_;  // beside interfaces_
    std::unique_ptr<ToplevelList> list_;
    Stage stage_ = Stage::Starting;
    std::string failure_;
    bool noWindowList_ = false;
};
