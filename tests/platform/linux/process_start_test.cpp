// StartCommandLine: what a started program gets from Tolvane, and the
// errors that name the command line. ChildProcess: a start is followed
// with everything it starts, and a child's end wakes a poll on the
// reaper's pipe.
#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "host/host_error.h"
#include "platform/linux/child_exits.h"
#include "platform/linux/executable_directory.h"
#include "platform/linux/process_start.h"
#include "platform/linux/started_child.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ErrorOf(const std::string& commandLine) {
    try {
        StartCommandLine(commandLine);
    } catch (const HostError& error) {
        return error.description;
    }
    return "(started)";
}

TEST(StartCommandLine, ChildGetsAFreshSessionDefaultSignalsAndNoStrayDescriptor) {
    char pattern[] = "/tmp/tolvane-start-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;

    // What a library might leave behind, and what a parent might pass on.
    const int stray = open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 3);
    sigset_t usr1, saved;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, &saved);
    struct sigaction ignore = {}, savedHup;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &savedHup);

    // The shell reports on itself: its signal state, read by the shell
    // itself before it has forked (a shell blocks signals around a fork),
    // then its descriptors, session and standard input. Quoted as in a
    // settings file.
    const std::string report = dir + "/report";
    const int pid = StartCommandLine(
        "/bin/sh -c 'exec >\"$1\"; while read -r key value; do case $key in SigBlk:|SigIgn:) "
        "echo \"$key $value\";; esac; done </proc/$$/status; ls /proc/$$/fd; "
        "echo sid $(cut -d\" \" -f6 /proc/$$/stat) pid $$; readlink /proc/$$/fd/0' sh " + report);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    sigaction(SIGHUP, &savedHup, nullptr);
    close(stray);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // glibc's posix_spawn leaves its own two reserved signals (32 and 33,
    // below SIGRTMIN, out of every program's reach) ignored; no other.
    std::istringstream lines(Slurp(report));
    std::string fds, line, blocked, ignored, session, input;
    std::getline(lines, blocked);
    std::getline(lines, ignored);
    for (int i = 0; i < 3 && std::getline(lines, line); ++i) fds += line + " ";
    std::getline(lines, session);
    std::getline(lines, input);
    EXPECT_EQ(fds, "0 1 2 ");
    EXPECT_EQ(blocked, "SigBlk: 0000000000000000");
    ASSERT_EQ(ignored.compare(0, 8, "SigIgn: "), 0) << ignored;
    const unsigned long long reserved = (1ull << (32 - 1)) | (1ull << (33 - 1));
    EXPECT_EQ(std::stoull(ignored.substr(8), nullptr, 16) & ~reserved, 0u) << ignored;
    const std::string pidText = std::to_string(pid);
    EXPECT_EQ(session, "sid " + pidText + " pid " + pidText);
    EXPECT_EQ(input, "/dev/null");
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(StartCommandLine, ErrorsNameTheCommandLine) {
    EXPECT_EQ(ErrorOf("/nonexistent/prog --x"), "Cannot start \"/nonexistent/prog --x\": No such file or directory");
    EXPECT_EQ(ErrorOf("no-such-program-anywhere"), "Cannot start \"no-such-program-anywhere\": no-such-program-anywhere "
                                                   "not found in " + ExecutableDirectory() + " or on PATH");
    EXPECT_EQ(ErrorOf("/tmp --x"), "Cannot start \"/tmp --x\": Permission denied");
    EXPECT_EQ(ErrorOf(""), "Cannot start \"\": the command line is empty");
    EXPECT_EQ(ErrorOf("  "), "Cannot start \"  \": the command line is empty");
    EXPECT_EQ(ErrorOf("prog 'a"), "Cannot start \"prog 'a\": unterminated single quote");
}

// Waits on the reaper's pipe as the host's wait does, through any signal;
// whether a child's end woke it before the limit.
bool WokenByAChildsEnd(int limitMs) {
    pollfd pipe = {ChildEndsFd(), POLLIN, 0};
    int ready;
    while ((ready = poll(&pipe, 1, limitMs)) < 0 && errno == EINTR) {
    }
    return ready == 1;
}

long long MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST(ChildProcess, HasEndedOnceEveryProcessItStartedHasEnded) {
    using Kind = ProcessEnd::Kind;
    struct Case {
        const char* commandLine;
        long long atLeastMs;  // the last process of the tree ends then
        Kind kind;            // how the started process itself ended
        uint32_t number;
    } cases[] = {
        {"/bin/sh -c 'exit 3'", 0, Kind::Exited, 3},
        {"/bin/sh -c 'kill -9 $$'", 0, Kind::Signalled, 9},
        {"/bin/sh -c 'sleep 1 & exit 3'", 1000, Kind::Exited, 3},
        // A process group of its own, in the start's session.
        {"/bin/sh -c \"perl -e 'setpgrp; sleep 1' &\"", 1000, Kind::Exited, 0},
        // A session of its own, as a daemon makes.
        {"/bin/sh -c 'setsid sleep 1 &'", 1000, Kind::Exited, 0},
    };
    InstallChildReaper();
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        ChildProcess program(c.commandLine);
        // Each of these trees ends with a child of Tolvane, and every wait
        // ends at a child's end: a poll that runs out missed a wake-up.
        while (!program.End().Ended()) ASSERT_TRUE(WokenByAChildsEnd(10000)) << c.commandLine;
        EXPECT_GE(MsSince(start), c.atLeastMs) << c.commandLine;
        const ProcessEnd end = program.End();
        EXPECT_EQ(end.kind, c.kind) << c.commandLine;
        EXPECT_EQ(end.number, c.number) << c.commandLine;
        EXPECT_GE(end.millisecondsAgo, 0) << c.commandLine;
        // Reaped, the orphans too: Tolvane has no child left, not even a zombie.
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << c.commandLine;
        EXPECT_EQ(errno, ECHILD) << c.commandLine;
    }
}

TEST(ChildProcess, AWaitPollingEvery25MsWaitsForTheDaemonALauncherLeaves) {
    // As the cycle's wait asks: End() at every poll, 25 ms apart, whether a
    // child ended or not; the daemon outlives the look at the launcher's
    // end and the looks by time after it.
    const struct {
        const char* commandLine;
        long long daemonMs;
    } cases[] = {
        {"/bin/sh -c 'setsid sleep 2.5 &'", 2500},
        // The daemon's own child runs on after the daemon has ended.
        {"/bin/sh -c 'setsid /bin/sh -c \"sleep 2.5 & exit 0\" &'", 2500},
    };
    InstallChildReaper();
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        ChildProcess program(c.commandLine);
        while (!program.End().Ended() && MsSince(start) < 20000) {
            usleep(25000);
            ReapChildren();  // as the wait does after each poll
        }
        EXPECT_GE(MsSince(start), c.daemonMs) << c.commandLine;
        EXPECT_LT(MsSince(start), 20000) << c.commandLine << ": never ended";
        EXPECT_EQ(program.End().kind, ProcessEnd::Kind::Exited) << c.commandLine;
        EXPECT_EQ(program.End().number, 0u) << c.commandLine;
    }
}

TEST(ChildProcess, IsNotHeldByWhatAnEarlierStartLeavesBehind) {
    InstallChildReaper();
    // Its subshell is re-parented to Tolvane at once, its sleep a second
    // later, while the next start is followed.
    ChildProcess earlier("/bin/sh -c '(sleep 1; sleep 60 &) &'");
    ChildProcess next("/bin/sh -c 'sleep 2'");
    while (!next.End().Ended()) ASSERT_TRUE(WokenByAChildsEnd(10000));
    EXPECT_EQ(kill(-earlier.Pid(), 0), 0) << "the earlier tree ended first";
    EXPECT_FALSE(earlier.End().Ended());

    kill(-earlier.Pid(), SIGKILL);
    while (!earlier.End().Ended()) ASSERT_TRUE(WokenByAChildsEnd(10000));
    EXPECT_EQ(earlier.End().kind, ProcessEnd::Kind::Exited);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
