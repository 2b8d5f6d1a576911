#include "platform/linux/started_child.h"

#include <sys/wait.h>
#include <time.h>

#include "platform/linux/child_exits.h"
#include "platform/linux/process_start.h"

namespace {

// A process of the tree that is not Tolvane's child ends unseen; the
// tree is looked at this often, besides at every child's end.
constexpr int64_t kLookIntervalMs = 1000;

int64_t MonotonicMs() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

ProcessEnd EndFromStatus(int status) {
    ProcessEnd end;
    if (WIFSIGNALED(status)) {
        end.kind = ProcessEnd::Kind::Signalled;
        end.number = static_cast<uint32_t>(WTERMSIG(status));
    } else {
        end.kind = ProcessEnd::Kind::Exited;
        end.number = static_cast<uint32_t>(WEXITSTATUS(status));
    }
    return end;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& commandLine) : pid_(StartCommandLine(commandLine)) {
    // Children are reaped only by ReapChildren, on this thread: not this one yet.
    FollowChild(pid_);
    tree_.Started(pid_);
}

ChildProcess::~ChildProcess() { ForgetChild(pid_); }

bool ChildProcess::LookDue(int64_t nowMs) const {
    return !looked_ || ChildrenReaped() != reapedAtLook_ || nowMs - lookedAtMs_ >= kLookIntervalMs;
}

ProcessEnd ChildProcess::End() {
    if (!ended_) {
        ReapChildren();
        const ChildEnd own = EndOfChild(pid_);
        const int64_t now = MonotonicMs();
        if (own.ended && LookDue(now)) {
            looked_ = true;
            lookedAtMs_ = now;
            reapedAtLook_ = ChildrenReaped();
            if (!tree_.Lives()) {
                ended_ = true;
                end_ = EndFromStatus(own.status);
                endedAtMs_ = now;
            }
        }
    }
    ProcessEnd end = end_;
    if (ended_) end.millisecondsAgo = MonotonicMs() - endedAtMs_;
    return end;
}
