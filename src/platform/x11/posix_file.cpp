#include "platform/x11/posix_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host_error.h"
#include "platform/x11/settings_trust.h"
#include "platform/x11/system_error.h"

namespace {

int OpenErrorNumber(int error) {
    // A missing file to read is reported before this; a missing directory
    // on the way to a file to append to is a path error.
    switch (error) {
    case EACCES:
    case EPERM: return kErrorPermissionDenied;
    case ENOSPC:
    case EDQUOT: return kErrorDiskFull;
    default: return kErrorPathAccess;
    }
}

int IoErrorNumber(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrorDiskFull;
    case EACCES:
    case EPERM: return kErrorPermissionDenied;
    case EISDIR: return kErrorPathAccess;
    default: return kErrorDeviceIo;
    }
}

class PosixFile : public RawFile {
public:
    PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PosixFile() override { close(fd_); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    size_t Read(char* buffer, size_t size) override {
        for (;;) {
            const ssize_t got = read(fd_, buffer, size);
            if (got >= 0) return static_cast<size_t>(got);
            if (errno == EINTR) continue;
            const int error = errno;
            throw HostError(IoErrorNumber(error), "Cannot read " + path_ + ": " + SystemErrorText(error));
        }
    }

    // One write(2): with O_APPEND the kernel places the whole line at the
    // end in one step, so a second copy of the program cannot cut into it.
    void Write(const std::string& bytes) override {
        ssize_t written;
        do {
            written = write(fd_, bytes.data(), bytes.size());
        } while (written < 0 && errno == EINTR);
        if (written < 0) {
            const int error = errno;
            throw HostError(IoErrorNumber(error), "Cannot write to " + path_ + ": " + SystemErrorText(error));
        }
        if (static_cast<size_t>(written) != bytes.size())
            throw HostError(kErrorDiskFull, "Cannot write to " + path_ + ": only " + std::to_string(written) +
                                                " of " + std::to_string(bytes.size()) + " bytes written");
    }

private:
    int fd_;
    std::string path_;
};

}  // namespace

std::unique_ptr<RawFile> OpenPosixFile(const std::string& path, OpenMode mode) {
    const bool append = mode == OpenMode::Append;
    // A file to read is opened without waiting: a pipe with no writer, or a
    // serial line, would otherwise hold the open. Reading a regular file
    // never waits, with the flag or without it.
    const int flags = append ? (O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC)
                             : (O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int fd;
    do {
        fd = open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && !append) throw HostError(kErrorFileNotFound, "File not found: " + path);
        if (!append) RefuseNonRegularPath(path);
        throw HostError(OpenErrorNumber(error), "Cannot open " + path + (append ? " for appending: " : " for reading: ") +
                                                    SystemErrorText(error));
    }
    auto file = std::make_unique<PosixFile>(fd, path);
    if (!append) {
        // The file that is open, not whatever stands at the path by now.
        struct stat status;
        if (fstat(fd, &status) != 0) {
            const int error = errno;
            throw HostError(kErrorDeviceIo, "Cannot read " + path + ": " + SystemErrorText(error));
        }
        RefuseNonRegularFile(path, status);
        RefuseSettingsOthersCanChange(path, status);
    }
    return file;
}
