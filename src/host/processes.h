#pragma once
// Starting the programs of the watch list.
#include <memory>
#include <string>

#include "host/started_program.h"

class Processes {
public:
    virtual ~Processes() = default;
    // Starts `commandLine` as a new process and returns at once, without
    // waiting for its window; what it returns tells whether and how that
    // process has ended. `showState` kShowNoActivate opens it without
    // taking the focus. Throws HostError (naming the command line) when it
    // cannot start.
    virtual std::unique_ptr<StartedProgram> StartProgram(const std::string& commandLine, int showState) = 0;

    static constexpr int kShowNoActivate = 4;
};
