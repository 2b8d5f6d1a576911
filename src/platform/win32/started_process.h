#pragma once
// A process that Win32Host::StartProgram started, held by its process
// handle for as long as the wait for its window lasts.
#include <vector>

#include "host/started_program.h"
#include "platform/win32/win32_host.h"

class StartedProcess : public StartedProgram {
public:
    // Takes over `process`, and puts it among `wakers`, the handles that end
    // Win32Host::WaitForEvents when signalled, until its end has been seen.
    StartedProcess(HANDLE process, std::vector<HANDLE>& wakers);
    ~StartedProcess() override;  // closes the handle
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    ProcessEnd End() override;

private:
    void StopWaking();

    HANDLE process_;
    std::vector<HANDLE>& wakers_;
    bool ended_ = false;
    DWORD exitCode_ = 0;
    ULONGLONG endSeenAt_ = 0;  // GetTickCount64
};
