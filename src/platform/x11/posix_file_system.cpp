/*
 * Passes the host's file requests on to OpenPosixFile and ExecutableDirectory, keeping no state of
 * its own.
 */
#include "platform/x11/posix_file_system.h"

#include "platform/x11/executable_directory.h"
#include "platform/x11/posix_file.h"

std::unique_ptr<RawFile> PosixFileSystem::OpenFile(const std::string& path, OpenMode mode) {
    return OpenPosixFile(path, mode);
}

std::string PosixFileSystem::AppDirectory() { return ExecutableDirectory(); }
