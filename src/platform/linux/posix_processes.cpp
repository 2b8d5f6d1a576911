#include "platform/linux/posix_processes.h"

#include "platform/linux/child_exits.h"
#include "platform/linux/started_child.h"

PosixProcesses::PosixProcesses() { InstallChildReaper(); }

std::unique_ptr<StartedProgram> PosixProcesses::StartProgram(const std::string& commandLine, int) {
    // X11 has no show state that a starting program would honour; the
    // program and its window manager place and focus its window.
    return std::make_unique<ChildProcess>(commandLine);
}
