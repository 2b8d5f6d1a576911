#include "platform/linux/close_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/linux/system_error.h"

namespace {

int g_writeEnd = -1;

void OnCloseSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a close request; one more adds nothing.
    ssize_t ignored = write(g_writeEnd, &number, 1);
    (void)ignored;
    errno = saved;
}

}  // namespace

int InstallCloseSignals() {
    const char* what = "Cannot take SIGTERM, SIGINT and SIGHUP as a close";
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw SetupCallError(what, "pipe2", errno);
    g_writeEnd = ends[1];

    struct sigaction action = {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    const struct {
        int number;
        const char* call;
    } signals[] = {{SIGTERM, "sigaction(SIGTERM)"}, {SIGINT, "sigaction(SIGINT)"}, {SIGHUP, "sigaction(SIGHUP)"}};
    for (const auto& signal : signals)
        if (sigaction(signal.number, &action, nullptr) != 0) throw SetupCallError(what, signal.call, errno);
    return ends[0];
}

int TakeCloseSignal(int readEnd) {
    unsigned char number = 0;
    ssize_t got;
    do {
        got = read(readEnd, &number, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1 ? number : 0;
}
