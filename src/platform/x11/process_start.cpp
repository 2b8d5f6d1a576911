/*
 * Turns a command line into a running process: the line is split into words, the spawn settings
 * are prepared, the first word is resolved to a file, and posix_spawn starts that file. The spawn
 * calls report through one result code, so the first failure skips the later ones and is thrown
 * once at the end. Errors from splitting and lookup keep their number but are rethrown with the
 * whole command line in the message.
 */
#include "platform/x11/process_start.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <cstdlib>
#include <vector>

#include "host/host_error.h"
#include "platform/x11/command_line.h"
#include "platform/x11/executable_directory.h"
#include "platform/x11/program_lookup.h"
#include "platform/x11/system_error.h"

extern char** environ;

namespace {

HostError CannotStart(int number, const std::string& commandLine, const std::string& why) {
    return HostError(number, "Cannot start \"" + commandLine + "\": " + why);
}

int StartErrorNumber(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return kErrorFileNotFound;
    case EACCES:
    case EPERM: return kErrorPermissionDenied;
    default: return kErrorCannotStart;
    }
}

// RAII for the two spawn attribute objects.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

int StartCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    try {
        words = SplitCommandLine(commandLine);
    } catch (const HostError& error) {
        throw CannotStart(error.number, commandLine, error.description);
    }
    if (words.empty()) throw CannotStart(kErrorCannotStart, commandLine, "the command line is empty");

    std::vector<char*> argv;
    // These pointers lead into the strings of `words`, which must stay alive and unchanged until
    // posix_spawn returns. The first argument stays the word as split, even when the lookup below
    // finds a full path for it.
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);

    SpawnSetup setup;
    int rc = posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    // Our own descriptors are all close-on-exec; this also covers the ones
    // that libraries open behind our back (font files, for one).
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    if (rc == 0)
        rc = posix_spawnattr_setflags(&setup.attributes,
                                      POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // An ignored signal stays ignored across exec, so without this the program would inherit the
    // SIGPIPE setting made in x11_display.cpp. The signal mask is inherited too, hence the empty
    // one set next.
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&setup.attributes, &all);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&setup.attributes, &none);

    std::string program;
    try {
        program = FindProgram(words[0], ExecutableDirectory(), std::getenv("PATH"));
    } catch (const HostError& error) {
        throw CannotStart(error.number, commandLine, error.description);
    }
    pid_t pid = 0;
    if (rc == 0) rc = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    // The spawn functions return the error number instead of setting errno, so the text and the
    // host's number both come from `rc`.
    if (rc != 0) throw CannotStart(StartErrorNumber(rc), commandLine, SystemErrorText(rc));
    return static_cast<int>(pid);
}
