#pragma once
// Programs started on Linux: the program lookup, posix_spawn in a session
// of their own, and the reaper that tells how each one ended.
#include "host/processes.h"

class PosixProcesses : public Processes {
public:
    PosixProcesses();
    std::unique_ptr<StartedProgram> StartProgram(const std::string& commandLine, int showState) override;
};
