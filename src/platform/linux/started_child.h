#pragma once
// A program that Tolvane started on Linux, as the wait for its window asks
// about it: it has ended when its own process and every process it
// started have ended (start_tree.h); how it ended is its own process's
// exit code or signal.
#include <string>

#include "host/started_program.h"
#include "platform/linux/start_tree.h"

class ChildProcess : public StartedProgram {
public:
    // Starts `commandLine` (process_start.h); throws HostError as that does.
    // InstallChildReaper must have been called.
    explicit ChildProcess(const std::string& commandLine);
    ~ChildProcess() override;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    ProcessEnd End() override;
    int Pid() const { return pid_; }

private:
    bool LookDue(int64_t nowMs) const;

    StartTree tree_;  // before pid_: it is made before the start
    int pid_;
    // When the tree was last looked at, and how many children had been
    // reaped by then: the end of any child is a reason to look again.
    bool looked_ = false;
    int64_t lookedAtMs_ = 0;
    uint64_t reapedAtLook_ = 0;
    bool ended_ = false;
    ProcessEnd end_;
    int64_t endedAtMs_ = 0;
};
