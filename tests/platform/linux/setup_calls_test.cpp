// The setup calls of the Linux host, each made to fail (failing_calls.h):
// the failure is a HostError that says what failed and where, at the
// start (the close signals, the reaper of started programs) and in a start
// of a program, where the monitor logs it as "Restart failed".
// A program of its own: the reaper is set up once a process.
#include <gtest/gtest.h>
#include <errno.h>
#include <signal.h>

#include <functional>
#include <string>

#include "failing_calls.h"
#include "host/host_error.h"
#include "platform/linux/child_exits.h"
#include "platform/linux/close_signals.h"
#include "platform/linux/process_start.h"

namespace {

struct Failure {
    const char* call;
    int callsBefore;
    int error;
    std::string description;  // of the HostError
};

// What `setup` throws with the call of `failure` failing.
std::string ErrorWith(const Failure& failure, const std::function<void()>& setup) {
    FailCall(failure.call, failure.error, failure.callsBefore);
    std::string description = "(no error)";
    try {
        setup();
    } catch (const HostError& error) {
        description = error.description;
        EXPECT_EQ(error.number, kErrorInternal) << failure.call;
    }
    EXPECT_TRUE(ArmedCallFailed()) << failure.call;
    FailCall(nullptr, 0);
    return description;
}

TEST(SetupCalls, AFailureAtTheStartSaysWhichCallFailed) {
    struct sigaction saved[3];
    const int closeSignals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < 3; ++i) sigaction(closeSignals[i], nullptr, &saved[i]);

    const std::string signals = "Cannot take SIGTERM, SIGINT and SIGHUP as a close: ";
    const std::string reaper = "Cannot follow the ends of the programs it starts: ";
    const struct {
        Failure failure;
        std::function<void()> setup;
    } cases[] = {
        {{"pipe2", 0, EMFILE, signals + "pipe2: Too many open files"}, InstallCloseSignals},
        {{"sigaction", 0, EINVAL, signals + "sigaction(SIGTERM): Invalid argument"}, InstallCloseSignals},
        {{"sigaction", 2, EINVAL, signals + "sigaction(SIGHUP): Invalid argument"}, InstallCloseSignals},
        // In turn, each after the calls before it have been made.
        {{"pipe2", 0, ENFILE, reaper + "pipe2: Too many open files in system"}, InstallChildReaper},
        {{"prctl", 0, EINVAL, reaper + "prctl(PR_SET_CHILD_SUBREAPER): Invalid argument"}, InstallChildReaper},
        {{"sigaction", 0, EINVAL, reaper + "sigaction(SIGCHLD): Invalid argument"}, InstallChildReaper},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorWith(c.failure, c.setup), c.failure.description);

    // A failure leaves nothing half done that a second try would miss.
    InstallChildReaper();
    struct sigaction child = {};
    sigaction(SIGCHLD, nullptr, &child);
    EXPECT_NE(child.sa_handler, SIG_DFL);
    EXPECT_GE(ChildEndsFd(), 0);

    for (int i = 0; i < 3; ++i) sigaction(closeSignals[i], &saved[i], nullptr);
}

TEST(SetupCalls, AFailedStepOfAStartNamesTheCommandLineAndTheStep) {
    InstallChildReaper();
    const std::string start = "Cannot start \"/bin/true --quiet\": ";
    const Failure cases[] = {
        {"posix_spawn_file_actions_init", 0, ENOMEM, start + "posix_spawn_file_actions_init: Cannot allocate memory"},
        {"posix_spawnattr_init", 0, ENOMEM, start + "posix_spawnattr_init: Cannot allocate memory"},
        {"posix_spawn_file_actions_addopen", 0, ENOMEM,
         start + "posix_spawn_file_actions_addopen(/dev/null): Cannot allocate memory"},
        {"posix_spawn_file_actions_addclosefrom_np", 0, EBADF,
         start + "posix_spawn_file_actions_addclosefrom_np: Bad file descriptor"},
        {"posix_spawnattr_setflags", 0, EINVAL, start + "posix_spawnattr_setflags: Invalid argument"},
        {"posix_spawnattr_setsigdefault", 0, EINVAL, start + "posix_spawnattr_setsigdefault: Invalid argument"},
        {"posix_spawnattr_setsigmask", 0, EINVAL, start + "posix_spawnattr_setsigmask: Invalid argument"},
    };
    for (const Failure& c : cases) {
        FailCall(c.call, c.error);
        std::string description = "(started)";
        try {
            StartCommandLine("/bin/true --quiet");
        } catch (const HostError& error) {
            description = error.description;
            EXPECT_EQ(error.number, kErrorCannotStart) << c.call;
        }
        EXPECT_TRUE(ArmedCallFailed()) << c.call;
        FailCall(nullptr, 0);
        EXPECT_EQ(description, c.description);
    }
}

}  // namespace
