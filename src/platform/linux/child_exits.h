#pragma once
// The ends of Tolvane's children on Linux.
//
// Tolvane is a child subreaper: whatever a started program leaves behind
// when it ends is re-parented to Tolvane, not to init, and Tolvane reaps
// it. SIGCHLD's handler only writes a byte into a pipe, so that a poll on
// the pipe's read end wakes up; the children are reaped in the event loop
// (ReapChildren), which keeps how the followed ones ended. None is left a
// zombie for longer than the loop takes to come round.
#include <cstdint>

// Installs the handler, makes Tolvane a subreaper and reaps the children
// that ended before. A second call changes nothing. Throws HostError
// naming the call that failed.
void InstallChildReaper();

// Read end of the pipe that a child's end writes to (non-blocking,
// close-on-exec); -1 before InstallChildReaper.
int ChildEndsFd();

// Empties that pipe, then reaps every child that has ended. Call it when
// the pipe is readable, and before asking how a child ended.
void ReapChildren();

// How many children ReapChildren has reaped so far, followed or not.
uint64_t ChildrenReaped();

// How a followed child ended, as waitpid told it.
struct ChildEnd {
    bool ended = false;
    int status = 0;
};

// Keeps the end of `pid` when it is reaped, until ForgetChild.
void FollowChild(int pid);
void ForgetChild(int pid);
ChildEnd EndOfChild(int pid);
