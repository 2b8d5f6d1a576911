#pragma once
// A program that Win32Host::StartProgram started, held by its process
// handle and its job for as long as the wait for its window lasts.
//
// The started process and every process it starts go into a job object of
// their own, so that a launcher that ends at once (`cmd /c start`, a stub,
// an updater) is followed until the program it started has ended: the
// program has ended when every process of its job has ended, and how it
// ended is its own process's exit code. The job only counts: it sets no
// limit but JOB_OBJECT_LIMIT_BREAKAWAY_OK (a program that asks to leave it
// may), and never ends its processes, not when its last handle is closed
// either.
#include <string>
#include <vector>

#include "host/started_program.h"
#include "platform/win32/win32_host.h"

class StartedProcess : public StartedProgram {
public:
    // Takes over `process` and `job` (nullptr: the process alone is
    // followed). Puts handles among `wakers`, the handles that end
    // Win32Host::WaitForEvents when signalled, until the end has been seen:
    // the process's own, and once it has ended, those of the job's processes.
    StartedProcess(HANDLE process, HANDLE job, std::vector<HANDLE>& wakers);
    ~StartedProcess() override;  // closes the handles; ends no process
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    ProcessEnd End() override;

    // A new job holding `suspendedProcess`, which must not have run yet (so
    // that all it starts is in the job too); nullptr when the job cannot be
    // made or the process not put into it. Then the process alone is
    // followed: where Tolvane itself runs in a job that takes no job inside
    // it (Windows before 8 nests none), the start stays in that one.
    static HANDLE NewJob(HANDLE suspendedProcess);
    // Lets `suspendedProcess`, whose first thread is `thread`, run, and
    // closes `thread`. When it cannot run, the process, which has not run
    // and never would, is ended, its handle and `job` (may be nullptr)
    // are closed, and HostError is thrown naming `commandLine`.
    static void Resume(HANDLE suspendedProcess, HANDLE thread, HANDLE job, const std::string& commandLine);

private:
    void WakeAtTheEndOfAMember();
    void StopWaking();

    HANDLE process_;
    HANDLE job_;
    std::vector<HANDLE> members_;  // the job's processes, once its own has ended
    std::vector<HANDLE>& wakers_;
    bool ended_ = false;
    DWORD exitCode_ = 0;
    ULONGLONG endSeenAt_ = 0;  // GetTickCount64
};
