#include "platform/x11/posix_processes.h"

#include "platform/x11/child_exits.h"
#include "platform/x11/started_child.h"

PosixProcesses::PosixProcesses() { InstallChildReaper(); }

std::unique_ptr<StartedProgram> PosixProcesses::StartProgram(const std::string& commandLine, int) {
    // X11 has no show state that a starting program would honour; the
    // program and its window manager place and focus its window.
    return std::make_unique<ChildProcess>(commandLine);
}
