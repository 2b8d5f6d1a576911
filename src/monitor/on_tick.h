#pragma once
// OnTick: one monitor cycle over Entries, run by each tick of Timer1.
//
// For every slot in use, in slot order: look the title up among the
// top-level windows; when it is missing, log "Restarting " and the title,
// show it in the row, start the program, wait until the window exists, log
// "Restarted " and the title, and put the bare title back in the row. One
// program at a time. Stopping (set by OnUnload) is tested at the start,
// before each poll and after each slot.
//
// Beyond the plain cycle:
// - the wait sleeps until an event arrives, the started program ends, or
//   kPollIntervalMs have passed between its polls, so it does not spin;
// - a program that cannot be started logs "Restart failed <title> : <why>"
//   and the cycle goes on; the next tick tries again;
// - a program whose process ends while its window is missing is given one
//   more Timer1 period (a launcher may hand over to the real program and
//   end); when the window is still missing then, the wait ends with
//   "Restart failed <title> : <command line> ended before its window
//   appeared (exit code N)" (or "(killed by signal N)"), and the cycle goes
//   on as after a start that failed. A program still running is waited for
//   without a time-out;
// - the bound is taken as a 32-bit number, so that every list that loaded
//   can be watched.
#include <cstdint>

#include "app/layout.h"
#include "host/host.h"
#include "watchlist/watch_list.h"

constexpr int kPollIntervalMs = 25;
// How long the window of a program whose process has ended is waited for.
constexpr int kEndedGraceMs = layout::kTimer1Interval;

void OnTick(Host& host, const WatchList& Entries, const int16_t& Stopping);
