#include "platform/win32/started_process.h"

#include <algorithm>

#include "platform/win32/system_error.h"

namespace {

bool Signalled(HANDLE handle) { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }

bool AnySignalled(const std::vector<HANDLE>& handles) {
    return std::any_of(handles.begin(), handles.end(), Signalled);
}

bool JobRuns(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    // A job that cannot be asked is taken for one that has ended: its
    // program then gets the grace of a program that handed over.
    return QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                     nullptr) &&
           accounting.ActiveProcesses > 0;
}

std::vector<DWORD> JobProcessIds(HANDLE job, size_t most) {
    // Two counts, then the ids: 2 + most ULONG_PTRs hold them on 32 and 64 bits.
    std::vector<ULONG_PTR> buffer(2 + most);
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
    std::vector<DWORD> ids;
    // A list longer than the buffer fails with ERROR_MORE_DATA and fills what fits.
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, list,
                                   static_cast<DWORD>(buffer.size() * sizeof(ULONG_PTR)), nullptr) &&
        GetLastError() != ERROR_MORE_DATA)
        return ids;
    for (DWORD i = 0; i < list->NumberOfProcessIdsInList && i < most; ++i)
        ids.push_back(static_cast<DWORD>(list->ProcessIdList[i]));
    return ids;
}

// The wait takes at most MAXIMUM_WAIT_OBJECTS - 1 handles; beyond these,
// the wait's own poll sees the job end.
constexpr size_t kMembersWaitedFor = 16;

}  // namespace

HANDLE StartedProcess::NewJob(HANDLE suspendedProcess) {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    if (!AssignProcessToJobObject(job, suspendedProcess)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

void StartedProcess::Resume(HANDLE suspendedProcess, HANDLE thread, HANDLE job, const std::string& commandLine) {
    const bool resumed = ResumeThread(thread) != static_cast<DWORD>(-1);
    const DWORD code = GetLastError();
    CloseHandle(thread);
    if (resumed) return;
    // Left suspended, it would be waited for without end.
    TerminateProcess(suspendedProcess, 1);
    CloseHandle(suspendedProcess);
    if (job) CloseHandle(job);
    throw SystemError(kErrorCannotStart, "Cannot start \"" + commandLine + "\": ResumeThread", code);
}

StartedProcess::StartedProcess(HANDLE process, HANDLE job, std::vector<HANDLE>& wakers)
    : process_(process), job_(job), wakers_(wakers) {
    wakers_.push_back(process_);
}

StartedProcess::~StartedProcess() {
    StopWaking();
    for (HANDLE member : members_) CloseHandle(member);
    if (job_) CloseHandle(job_);
    CloseHandle(process_);
}

void StartedProcess::StopWaking() {
    // An ended process's handle stays signalled: left among the wakers, it
    // would end every later wait at once.
    const auto ours = [this](HANDLE handle) {
        return handle == process_ || std::find(members_.begin(), members_.end(), handle) != members_.end();
    };
    wakers_.erase(std::remove_if(wakers_.begin(), wakers_.end(), ours), wakers_.end());
}

void StartedProcess::WakeAtTheEndOfAMember() {
    // The processes of the job as it is now; when one of them ends, the
    // job is asked again (what it started meanwhile is in it).
    StopWaking();
    for (HANDLE member : members_) CloseHandle(member);
    members_.clear();
    for (DWORD id : JobProcessIds(job_, kMembersWaitedFor)) {
        if (HANDLE member = OpenProcess(SYNCHRONIZE, FALSE, id)) {
            members_.push_back(member);
            wakers_.push_back(member);
        }
    }
}

ProcessEnd StartedProcess::End() {
    if (!ended_ && Signalled(process_)) {
        if (job_ && JobRuns(job_)) {
            if (members_.empty() || AnySignalled(members_)) WakeAtTheEndOfAMember();
        } else {
            ended_ = true;
            endSeenAt_ = GetTickCount64();
            if (!GetExitCodeProcess(process_, &exitCode_)) exitCode_ = 0;
            StopWaking();
        }
    }
    ProcessEnd end;
    if (ended_) {
        end.kind = ProcessEnd::Kind::Exited;
        end.number = exitCode_;
        end.millisecondsAgo = static_cast<int64_t>(GetTickCount64() - endSeenAt_);
    }
    return end;
}
