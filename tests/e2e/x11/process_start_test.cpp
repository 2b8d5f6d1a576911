// StartCommandLine: what a started program gets from Tolvane, and the
// errors that name the command line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/host_error.h"
#include "host/x11/process_start.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A start that wrongly succeeds returns "(started)", so the comparison fails and shows which
// command line got through. An exception of another type passes on to gtest.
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
    // A blocked mask and an ignored signal both survive exec, unlike a handler, which exec resets.
    sigprocmask(SIG_BLOCK, &usr1, &saved);
    struct sigaction ignore = {}, savedHup;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &savedHup);

    // The shell reports on itself: its descriptors, signal state, session
    // and standard input. Quoting as in a settings file.
    const std::string report = dir + "/report";
    // The word after the script becomes $0, so the report's path is $1. $$ stays the shell's own
    // pid even inside $(...), so ls and cut look at the shell and not at themselves.
    const int pid = StartCommandLine(
        "/bin/sh -c 'exec >\"$1\"; ls /proc/$$/fd; grep -E \"^Sig(Blk|Ign)\" /proc/$$/status; "
        "echo sid $(cut -d\" \" -f6 /proc/$$/stat) pid $$; readlink /proc/$$/fd/0' sh " + report);
    // Restored before the first ASSERT below, which returns from the test on failure and would
    // leave later tests with this state.
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    sigaction(SIGHUP, &savedHup, nullptr);
    close(stray);
    ASSERT_GT(pid, 0);
    int status = 0;
    // The report is complete only once the shell has ended.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::string pidText = std::to_string(pid);
    // Where SIGUSR1 is 10, an inherited mask would read ...0200, and an ignored SIGHUP (1)
    // ...0001. The sid equals the pid only in a session leader.
    EXPECT_EQ(Slurp(report), "0\n1\n2\n"
                             "SigBlk:\t0000000000000000\n"
                             "SigIgn:\t0000000000000000\n"
                             "sid " + pidText + " pid " + pidText + "\n"
                             "/dev/null\n");
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(StartCommandLine, ErrorsNameTheCommandLine) {
    EXPECT_EQ(ErrorOf("/nonexistent/prog --x"), "Cannot start \"/nonexistent/prog --x\": No such file or directory");
    EXPECT_EQ(ErrorOf("no-such-program-anywhere"), "Cannot start \"no-such-program-anywhere\": No such file or directory");
    // The file exists but has no execute bit.
    EXPECT_EQ(ErrorOf("/etc/hostname"), "Cannot start \"/etc/hostname\": Permission denied");
    EXPECT_EQ(ErrorOf(""), "Cannot start \"\": the command line is empty");
    // Blanks alone count as empty, yet the message quotes them as given.
    EXPECT_EQ(ErrorOf("  "), "Cannot start \"  \": the command line is empty");
    EXPECT_EQ(ErrorOf("prog 'a"), "Cannot start \"prog 'a\": unterminated single quote");
}

}  // namespace
