#include "platform/linux/program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "host/host_error.h"

namespace {

std::vector<std::string> SearchDirectories(const std::string& ownDirectory, const char* searchPath) {
    std::vector<std::string> directories = {ownDirectory};
    const std::string path = searchPath ? searchPath : "/bin:/usr/bin";
    size_t start = 0;
    for (;;) {
        const size_t colon = path.find(':', start);
        const std::string entry = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        directories.push_back(entry.empty() ? "." : entry);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return directories;
}

bool IsRegularFile(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::string FindProgram(const std::string& name, const std::string& ownDirectory, const char* searchPath) {
    if (name.find('/') != std::string::npos) return name;
    std::string notExecutable;
    for (const std::string& directory : SearchDirectories(ownDirectory, searchPath)) {
        const std::string candidate = directory + (!directory.empty() && directory.back() == '/' ? "" : "/") + name;
        if (!IsRegularFile(candidate)) continue;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (notExecutable.empty()) notExecutable = candidate;
    }
    if (!notExecutable.empty()) throw HostError(kErrorPermissionDenied, notExecutable + ": Permission denied");
    throw HostError(kErrorFileNotFound, name + " not found in " + ownDirectory + " or on PATH");
}
