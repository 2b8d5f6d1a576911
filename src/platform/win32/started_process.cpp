#include "platform/win32/started_process.h"

#include <algorithm>

StartedProcess::StartedProcess(HANDLE process, std::vector<HANDLE>& wakers) : process_(process), wakers_(wakers) {
    wakers_.push_back(process_);
}

StartedProcess::~StartedProcess() {
    StopWaking();
    CloseHandle(process_);
}

void StartedProcess::StopWaking() {
    // An ended process's handle stays signalled: left among the wakers, it
    // would end every later wait at once.
    wakers_.erase(std::remove(wakers_.begin(), wakers_.end(), process_), wakers_.end());
}

ProcessEnd StartedProcess::End() {
    if (!ended_ && WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
        ended_ = true;
        endSeenAt_ = GetTickCount64();
        if (!GetExitCodeProcess(process_, &exitCode_)) exitCode_ = 0;
        StopWaking();
    }
    ProcessEnd end;
    if (ended_) {
        end.kind = ProcessEnd::Kind::Exited;
        end.number = exitCode_;
        end.millisecondsAgo = static_cast<int64_t>(GetTickCount64() - endSeenAt_);
    }
    return end;
}
