#include "platform/linux/process_start.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <cstdlib>
#include <vector>

#include "host/host_error.h"
#include "platform/linux/command_line.h"
#include "platform/linux/executable_directory.h"
#include "platform/linux/program_lookup.h"
#include "platform/linux/system_error.h"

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

// The two spawn attribute objects, each destroyed if it was made; a step
// that fails throws, naming the call, as a start that failed.
class SpawnSetup {
public:
    explicit SpawnSetup(const std::string& commandLine) : commandLine_(commandLine) {
        Step(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
        haveActions_ = true;
        Step(posix_spawnattr_init(&attributes), "posix_spawnattr_init");
        haveAttributes_ = true;
    }
    ~SpawnSetup() {
        if (haveAttributes_) posix_spawnattr_destroy(&attributes);
        if (haveActions_) posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    void Step(int rc, const char* call) const {
        if (rc != 0) throw CannotStart(StartErrorNumber(rc), commandLine_, std::string(call) + ": " + SystemErrorText(rc));
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

private:
    const std::string& commandLine_;
    bool haveActions_ = false;
    bool haveAttributes_ = false;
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
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);

    SpawnSetup setup(commandLine);
    setup.Step(posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0),
               "posix_spawn_file_actions_addopen(/dev/null)");
    // Our own descriptors are all close-on-exec; this also covers the ones
    // that libraries open behind our back (font files, for one).
    setup.Step(posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3), "posix_spawn_file_actions_addclosefrom_np");

    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    setup.Step(posix_spawnattr_setflags(&setup.attributes,
                                        POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK),
               "posix_spawnattr_setflags");
    setup.Step(posix_spawnattr_setsigdefault(&setup.attributes, &all), "posix_spawnattr_setsigdefault");
    setup.Step(posix_spawnattr_setsigmask(&setup.attributes, &none), "posix_spawnattr_setsigmask");

    std::string program;
    try {
        program = FindProgram(words[0], ExecutableDirectory(), std::getenv("PATH"));
    } catch (const HostError& error) {
        throw CannotStart(error.number, commandLine, error.description);
    }
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (rc != 0) throw CannotStart(StartErrorNumber(rc), commandLine, SystemErrorText(rc));
    return static_cast<int>(pid);
}
