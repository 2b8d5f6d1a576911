#include "app/form1.h"

#include "log/log.h"
#include "monitor/on_tick.h"
#include "watchlist/load_settings.h"

void Form1::OnLoad() {
    Log(host_, "Started");
    Load_Settings(host_, Entries);
}

void Form1::OnTerminate() { Log(host_, "Stopped"); }

void Form1::OnUnload(int16_t& cancel) {
    Stopping = -1;
    host_.SetTimerInterval(0);
    cancel = 0;
    Log(host_, "Stopped");
    host_.EndProgram();
}

void Form1::OnTick() { ::OnTick(host_, Entries, Stopping); }
