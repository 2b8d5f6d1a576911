#include "platform/linux/executable_directory.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>

#include "host/host_error.h"
#include "platform/linux/system_error.h"

std::string ExecutableDirectory() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        const int error = errno;
        throw HostError(kErrorPathAccess, "Cannot find the program's directory from /proc/self/exe: " +
                                              SystemErrorText(error));
    }
    std::string directory(path, static_cast<size_t>(length));
    const size_t slash = directory.rfind('/');
    directory.erase(slash == 0 ? 1 : slash);
    return directory;
}
