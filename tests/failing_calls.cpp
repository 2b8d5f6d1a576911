#include "failing_calls.h"

#include <dlfcn.h>
#include <errno.h>
#include <spawn.h>
#include <stdarg.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

namespace {

// Plain values: a library may make these calls before main.
const char* g_name = nullptr;
int g_error = 0;
int g_callsBefore = 0;

// The error to fail the call of `name` with, or 0.
int Failing(const char* name) {
    // The countdown comes last in the test, so only calls of the armed name use it up. With
    // callsBefore 2, the first two calls see 2 and 1 and pass, and the third sees 0 and fails.
    if (!g_name || strcmp(g_name, name) != 0 || g_callsBefore-- > 0) return 0;
    g_name = nullptr;
    return g_error;
}

template <typename Function>
Function* Real(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void FailCall(const char* name, int error, int callsBefore) {
    // Keeps the pointer, not a copy: the string must live until the call has failed. A string
    // literal does.
    g_name = name;
    g_error = error;
    g_callsBefore = callsBefore;
}

// Also true before anything was armed, so it means something only after FailCall.
bool ArmedCallFailed() { return g_name == nullptr; }

// A call that returns -1 and sets errno when it fails, and one that
// returns the error.
#define STAND_IN_ERRNO(name, params, args)                   \
    extern "C" int name params __THROW {                     \
        if (const int error = Failing(#name)) {              \
            errno = error;                                   \
            return -1;                                       \
        }                                                    \
        return Real<decltype(name)>(#name) args;             \
    }
#define STAND_IN_RESULT(name, params, args)                  \
    extern "C" int name params __THROW {                     \
        if (const int error = Failing(#name)) return error;  \
        return Real<decltype(name)>(#name) args;             \
    }

// The first argument becomes both the function's name and the string that Failing compares, so
// FailCall must be given exactly this spelling.
STAND_IN_ERRNO(pipe2, (int ends[2], int flags), (ends, flags))
STAND_IN_ERRNO(sigaction, (int signal, const struct sigaction* action, struct sigaction* old), (signal, action, old))
STAND_IN_ERRNO(epoll_create1, (int flags), (flags))
STAND_IN_ERRNO(epoll_ctl, (int set, int op, int fd, epoll_event* event), (set, op, fd, event))
STAND_IN_RESULT(posix_spawn_file_actions_init, (posix_spawn_file_actions_t * actions), (actions))
STAND_IN_RESULT(posix_spawn_file_actions_addopen,
                (posix_spawn_file_actions_t * actions, int fd, const char* path, int flags, mode_t mode),
                (actions, fd, path, flags, mode))
STAND_IN_RESULT(posix_spawn_file_actions_addclosefrom_np, (posix_spawn_file_actions_t * actions, int from),
                (actions, from))
STAND_IN_RESULT(posix_spawnattr_init, (posix_spawnattr_t * attributes), (attributes))
STAND_IN_RESULT(posix_spawnattr_setflags, (posix_spawnattr_t * attributes, short flags), (attributes, flags))
STAND_IN_RESULT(posix_spawnattr_setsigdefault, (posix_spawnattr_t * attributes, const sigset_t* signals),
                (attributes, signals))
STAND_IN_RESULT(posix_spawnattr_setsigmask, (posix_spawnattr_t * attributes, const sigset_t* signals),
                (attributes, signals))

// Variadic: the options that take arguments take at most four, read as
// the C library's own prctl reads them.
extern "C" int prctl(int option, ...) __THROW {
    va_list list;
    va_start(list, option);
    unsigned long arguments[4];
    for (unsigned long& argument : arguments) argument = va_arg(list, unsigned long);
    va_end(list);
    if (const int error = Failing("prctl")) {
        errno = error;
        return -1;
    }
    // A va_list cannot be passed on to a variadic function, so the four values read above are
    // handed over one by one.
    return Real<int(int, ...)>("prctl")(option, arguments[0], arguments[1], arguments[2], arguments[3]);
}
