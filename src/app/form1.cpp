#include "app/form1.h"

#include <algorithm>

#include "app/layout.h"
#include "log/log.h"
#include "monitor/on_tick.h"
#include "text/utf8.h"
#include "watchlist/load_settings.h"

void Form1::OnLoad() {
    Log(program_, "Started");
    Load_Settings(program_, Entries);
    // What the desktop's views need keep of a caption: a longer one
    // matches no entry.
    size_t longest = 0;
    for (int32_t Index = 1; Index <= Entries.UpperBound(); ++Index)
        if (Entries(Index).InUse) longest = std::max(longest, CharacterCount(Entries(Index).Title));
    program_.Platform().desktop.SetLongestCaption(longest);
}

void Form1::OnTerminate() { Log(program_, "Stopped"); }

void Form1::OnUnload(int16_t& cancel) {
    Stopping = -1;
    program_.Platform().window.SetTimerInterval(0);
    cancel = 0;
    Log(program_, "Stopped");
    program_.Platform().window.EndProgram();
}

// A program whose process has ended gets one Timer1 period for its window.
void Form1::OnTick() { ::OnTick(program_, Entries, Stopping, layout::kTimer1Interval); }
