#include "platform/x11/child_exits.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

// The latest child ends, in a ring the handler writes and the main thread
// reads with SIGCHLD blocked. One program is waited for at a time and it
// asks every few milliseconds, so a few dozen ends are plenty.
struct ChildEndRecord {
    pid_t pid;
    int status;  // as waitpid gives it
    int64_t atMs;
};
constexpr uint64_t kKept = 64;
ChildEndRecord g_ends[kKept];
std::atomic<uint64_t> g_endCount{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the SIGCHLD handler needs a lock-free count");

int g_wakeRead = -1;
int g_wakeWrite = -1;

int64_t MonotonicMs() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void ReapChildren(int) {
    const int saved = errno;
    int status = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
        const uint64_t count = g_endCount.load();
        g_ends[count % kKept] = {pid, status, MonotonicMs()};
        g_endCount.store(count + 1);
    }
    if (g_wakeWrite >= 0) {
        // A full pipe already holds a wake-up; one more adds nothing.
        const char byte = 1;
        ssize_t ignored = write(g_wakeWrite, &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

// Holds SIGCHLD back while the main thread reads or writes what the handler writes.
class ChildSignalHeld {
public:
    ChildSignalHeld() {
        sigset_t child;
        sigemptyset(&child);
        sigaddset(&child, SIGCHLD);
        sigprocmask(SIG_BLOCK, &child, &saved_);
    }
    ~ChildSignalHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    ChildSignalHeld(const ChildSignalHeld&) = delete;
    ChildSignalHeld& operator=(const ChildSignalHeld&) = delete;

private:
    sigset_t saved_;
};

}  // namespace

void InstallChildReaper() {
    ChildSignalHeld held;
    if (g_wakeRead < 0) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
            g_wakeRead = ends[0];
            g_wakeWrite = ends[1];
        }
    }
    struct sigaction action = {};
    action.sa_handler = ReapChildren;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &action, nullptr);
    ReapChildren(0);  // children that ended before the handler was in place
}

int ChildEndsFd() { return g_wakeRead; }

void TakeChildEnds() {
    if (g_wakeRead < 0) return;
    char bytes[64];
    while (read(g_wakeRead, bytes, sizeof bytes) > 0) {
    }
}

uint64_t ChildProcess::ChildEndsSoFar() { return g_endCount.load(); }

ProcessEnd ChildProcess::End() {
    if (!ended_) {
        ChildSignalHeld held;
        const uint64_t count = g_endCount.load();
        // An end pushed out of the ring unseen stays unknown: the wait then
        // goes on as for a program still running.
        const uint64_t first = count - endsBefore_ > kKept ? count - kKept : endsBefore_;
        for (uint64_t i = first; i < count && !ended_; ++i) {
            const ChildEndRecord& record = g_ends[i % kKept];
            if (record.pid != pid_) continue;
            ended_ = true;
            endedAtMs_ = record.atMs;
            if (WIFSIGNALED(record.status)) {
                end_.kind = ProcessEnd::Kind::Signalled;
                end_.number = static_cast<uint32_t>(WTERMSIG(record.status));
            } else {
                end_.kind = ProcessEnd::Kind::Exited;
                end_.number = static_cast<uint32_t>(WEXITSTATUS(record.status));
            }
        }
    }
    ProcessEnd end = end_;
    if (ended_) end.millisecondsAgo = MonotonicMs() - endedAtMs_;
    return end;
}
