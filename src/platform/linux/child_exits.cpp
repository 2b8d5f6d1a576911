#include "platform/linux/child_exits.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "platform/linux/system_error.h"

namespace {

int g_wakeRead = -1;
int g_wakeWrite = -1;
uint64_t g_reaped = 0;
std::map<int, ChildEnd> g_followed;  // by process id

void OnChildSignal(int) {
    if (g_wakeWrite < 0) return;
    const int saved = errno;
    // A full pipe already holds a wake-up; one more adds nothing.
    const char byte = 1;
    ssize_t ignored = write(g_wakeWrite, &byte, 1);
    (void)ignored;
    errno = saved;
}

}  // namespace

void InstallChildReaper() {
    static bool installed = false;
    if (installed) return;
    const char* what = "Cannot follow the ends of the programs it starts";
    if (g_wakeRead < 0) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw SetupCallError(what, "pipe2", errno);
        g_wakeRead = ends[0];
        g_wakeWrite = ends[1];
    }
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) throw SetupCallError(what, "prctl(PR_SET_CHILD_SUBREAPER)", errno);
    struct sigaction action = {};
    action.sa_handler = OnChildSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    if (sigaction(SIGCHLD, &action, nullptr) != 0) throw SetupCallError(what, "sigaction(SIGCHLD)", errno);
    installed = true;
    ReapChildren();
}

int ChildEndsFd() { return g_wakeRead; }

void ReapChildren() {
    // The pipe first: an end after this leaves a byte for the next poll.
    char bytes[64];
    while (g_wakeRead >= 0 && read(g_wakeRead, bytes, sizeof bytes) > 0) {
    }
    int status = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
        ++g_reaped;
        const auto followed = g_followed.find(pid);
        if (followed != g_followed.end()) followed->second = {true, status};
    }
}

uint64_t ChildrenReaped() { return g_reaped; }

void FollowChild(int pid) { g_followed[pid] = {}; }

void ForgetChild(int pid) { g_followed.erase(pid); }

ChildEnd EndOfChild(int pid) {
    const auto followed = g_followed.find(pid);
    return followed == g_followed.end() ? ChildEnd{} : followed->second;
}
