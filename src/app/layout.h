#pragma once
// Form1's layout, for the hosts that build its window. No includes, so a
// host needs nothing of the core to lay the window out.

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
// Timer1's period in ms: 10,000 as shipped (app/timer1_interval.cpp); a
// test build links a shorter one of its own.
extern const int kTimer1Interval;

// Twips to pixels at `dpi`, rounded to the nearest pixel.
constexpr int ToPixels(int twips, int dpi) { return (twips * dpi + 720) / 1440; }
}  // namespace layout
