#pragma once
// A program that Processes::StartProgram started: its own process and every
// process it started. The wait for its window asks it whether they have
// all ended, since a program that has ended without its window will not
// open one, unless it handed over to a process that it did not start (an
// instance already running).
//
// No platform type: each host keeps what its platform needs (a process
// handle, a process id) behind it.
#include <cstdint>

// How the process stands, as last seen.
struct ProcessEnd {
    enum class Kind {
        Running,   // still running, or not known to have ended
        Exited,    // ended of itself; `number` is the started process's exit code
        Signalled  // ended by a signal (Linux); `number` is the signal
    };
    Kind kind = Kind::Running;
    uint32_t number = 0;
    int64_t millisecondsAgo = 0;  // since the host saw it end

    bool Ended() const { return kind != Kind::Running; }
};

class StartedProgram {
public:
    virtual ~StartedProgram() = default;
    // Whether the program has ended, and how. Returns at once. While this
    // object lives, Desktop::WaitForEvents also returns when its last process
    // ends.
    virtual ProcessEnd End() = 0;
};
