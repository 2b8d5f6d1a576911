#include "platform/linux/posix_file_system.h"

#include <signal.h>

#include "platform/linux/executable_directory.h"
#include "platform/linux/posix_file.h"

PosixFileSystem::PosixFileSystem() {
    // A write past the limit on a file's size (ulimit -f) then fails with
    // EFBIG, which the log's box reports, instead of ending the program
    // unseen. Started programs get the default back.
    signal(SIGXFSZ, SIG_IGN);
}

std::unique_ptr<RawFile> PosixFileSystem::OpenFile(const std::string& path, OpenMode mode) {
    return OpenPosixFile(path, mode);
}

std::string PosixFileSystem::AppDirectory() { return ExecutableDirectory(); }
