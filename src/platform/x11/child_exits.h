#pragma once
// The ends of the programs that Tolvane starts on Linux.
//
// SIGCHLD's handler reaps every child as soon as it ends, so that none is
// left a zombie (Tolvane never waits for a child itself). It keeps how the
// latest children ended and when, for the waits that ask, and writes a
// byte into a pipe, so that a poll on the pipe's read end wakes up.
#include <cstdint>

#include "host/started_program.h"

// Installs the handler and reaps the children that ended before it. A
// second call changes nothing.
void InstallChildReaper();

// Read end of the pipe that a child's end writes to (non-blocking,
// close-on-exec); -1 before InstallChildReaper.
int ChildEndsFd();
// Empties that pipe.
void TakeChildEnds();

// A started child, as the wait for its window asks about it.
class ChildProcess : public StartedProgram {
public:
    // `endsBefore`: ChildEndsSoFar() taken before the child was started,
    // so that the end of an earlier child with the same id does not count.
    ChildProcess(int pid, uint64_t endsBefore) : pid_(pid), endsBefore_(endsBefore) {}
    ProcessEnd End() override;
    int Pid() const { return pid_; }

    // How many children have ended since InstallChildReaper.
    static uint64_t ChildEndsSoFar();

private:
    int pid_;
    uint64_t endsBefore_;
    bool ended_ = false;
    ProcessEnd end_;
    int64_t endedAtMs_ = 0;
};
