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
// - between its polls the wait sleeps until an event arrives or the
//   started program ends, and no longer than kQuietWaitMs, the look that
//   finds the end of a launcher's orphans, which no event tells (or until
//   the grace of an ended program is over): it neither spins nor wakes
//   for nothing;
// - a program that cannot be started logs "Restart failed <title> : <why>"
//   and the cycle goes on; the next tick tries again;
// - a program whose process ends while its window is missing is given one
//   more Timer1 period (EndedGraceMs) (a launcher may hand over to the real program and
//   end); when the window is still missing then, the wait ends with
//   "Restart failed <title> : <command line> ended before its window
//   appeared (exit code N)" (or "(killed by signal N)"), and the cycle goes
//   on as after a start that failed. A program still running is waited for
//   without a time-out;
// - the bound is taken as a 32-bit number, so that every list that loaded
//   can be watched.
#include <cstdint>

#include "runtime/runtime.h"
#include "watchlist/watch_list.h"

constexpr int kQuietWaitMs = 1000;

// `EndedGraceMs`: how long the window of a program whose process has ended
// is still waited for (Form1 passes Timer1's period).
void OnTick(Runtime& program, const WatchList& Entries, const int16_t& Stopping, int EndedGraceMs);
