#pragma once
// Form1: the program's one window, its instance state and its handlers.
//
// The host creates the window hidden with List1, Timer1 (10000 ms, running
// from that moment) and Label1, delivers the load event, and shows the
// window only when OnLoad has returned. Closing the window runs OnUnload,
// which ends the program inside the handler.
#include <cstdint>

#include "host/host.h"
#include "watchlist/watch_list.h"

class Form1 : public FormEvents {
public:
    explicit Form1(Host& host) : host_(host) {}

    void OnLoad() override;
    void OnUnload(int16_t& cancel) override;
    void OnTerminate() override;
    void OnTick() override;

    // Instance state, for the whole life of the program.
    WatchList Entries;
    int16_t Stopping = 0;  // -1 once OnUnload has begun; never cleared

private:
    Host& host_;
};

// The layout, in twips (15 to the pixel at 96 dpi). Hosts convert these with
// the display's dots per inch and never lay the window out again.
namespace layout {
struct Box {
    int left, top, width, height;
};
constexpr const char* kCaption = "Tolvane";
constexpr int kClientWidth = 5625;
constexpr int kClientHeight = 1860;
constexpr Box kList1 = {60, 360, 5475, 1425};
constexpr Box kLabel1 = {60, 60, 1395, 255};
constexpr const char* kLabel1Text = "Monitoring...";
constexpr const char* kLabel1Font = "MS Sans Serif";
constexpr double kLabel1FontPoints = 9.75;
constexpr int kLabel1FontWeight = 700;
constexpr int kTimer1Interval = 10000;

// Twips to pixels at `dpi`, rounded to the nearest pixel.
constexpr int ToPixels(int twips, int dpi) { return (twips * dpi + 720) / 1440; }
}  // namespace layout
