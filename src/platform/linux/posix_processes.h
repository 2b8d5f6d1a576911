#pragma once
// Programs started on Linux: the program lookup, posix_spawn in a session
// of their own, each followed with everything it starts (start_tree.h),
// and the reaper that tells how each one ended (child_exits.h).
#include "host/processes.h"

class PosixProcesses : public Processes {
public:
    PosixProcesses();
    std::unique_ptr<StartedProgram> StartProgram(const std::string& commandLine, int showState) override;
};
