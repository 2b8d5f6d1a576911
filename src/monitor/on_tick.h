#pragma once
// OnTick: one monitor cycle over Entries, run by each tick of Timer1.
//
// For every slot in use, in slot order: look the title up among the
// top-level windows; when it is missing, log "Restarting " and the title,
// show it in the row, start the program, wait until the window exists, log
// "Restarted " and the title, and put the bare title back in the row. One
// program at a time; the wait has no time-out. Stopping (set by OnUnload)
// is tested at the start, before each poll and after each slot.
//
// Beyond the plain cycle:
// - the wait sleeps until an event arrives or kPollIntervalMs have passed
//   between its polls, so it does not spin;
// - a program that cannot be started logs "Restart failed <title> : <why>"
//   and the cycle goes on; the next tick tries again;
// - the bound is taken as a 32-bit number, so that every list that loaded
//   can be watched.
#include <cstdint>

#include "host/host.h"
#include "watchlist/watch_list.h"

constexpr int kPollIntervalMs = 25;

void OnTick(Host& host, const WatchList& Entries, const int16_t& Stopping);
