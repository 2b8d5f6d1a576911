#include "platform/linux/posix_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "host/host_error.h"
#include "platform/linux/settings_trust.h"
#include "platform/linux/system_error.h"

namespace {

// The memory devices' numbers under major 1.
constexpr unsigned kNullMinor = 3, kZeroMinor = 5, kFullMinor = 7;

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
        if (static_cast<size_t>(written) == bytes.size()) return;
        CutOffPiece(written);
        throw HostError(kErrorDiskFull, "Cannot write to " + path_ + ": only " + std::to_string(written) +
                                            " of " + std::to_string(bytes.size()) + " bytes written");
    }

private:
    // A line cut short (a full disk, a limit on the file's size) is taken
    // off again, so that the file holds whole lines only and the next line
    // starts on a line of its own. Left where something was written after
    // it meanwhile, which the cut would take with it.
    void CutOffPiece(ssize_t written) {
        const off_t end = lseek(fd_, 0, SEEK_CUR);
        struct stat status;
        if (end < written || fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != end) return;
        while (ftruncate(fd_, end - written) != 0 && errno == EINTR) {
        }
    }

    int fd_;
    std::string path_;
};

// A file that an append never waits on: a regular file, or a device that
// takes every write at once (/dev/null to turn the log off).
void RefuseCannotAppendAtOnce(const std::string& path, const struct stat& status) {
    if (S_ISCHR(status.st_mode) && major(status.st_rdev) == 1 &&
        (minor(status.st_rdev) == kNullMinor || minor(status.st_rdev) == kZeroMinor ||
         minor(status.st_rdev) == kFullMinor))
        return;
    RefuseNonRegularFile(path, status);
}

}  // namespace

std::unique_ptr<RawFile> OpenPosixFile(const std::string& path, OpenMode mode) {
    const bool append = mode == OpenMode::Append;
    // The log is written into the settings' folder: a symlink that someone
    // else put at its name is not followed to append to whatever it names.
    if (append) RefuseFoldersOthersCanChange(path);
    // Opened without waiting: a pipe with no reader or no writer, or a
    // serial line, would otherwise hold the open. Reading or appending to a
    // regular file never waits, with the flag or without it.
    const int flags = (append ? (O_WRONLY | O_APPEND | O_CREAT) : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd;
    do {
        fd = open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && !append) throw HostError(kErrorFileNotFound, "File not found: " + path);
        if (error != EISDIR || !append) RefuseNonRegularPath(path);
        throw HostError(OpenErrorNumber(error), "Cannot open " + path + (append ? " for appending: " : " for reading: ") +
                                                    SystemErrorText(error));
    }
    auto file = std::make_unique<PosixFile>(fd, path);
    // The file that is open, not whatever stands at the path by now.
    struct stat status;
    if (fstat(fd, &status) != 0) {
        const int error = errno;
        throw HostError(kErrorDeviceIo, "Cannot look at " + path + ": " + SystemErrorText(error));
    }
    if (append) {
        RefuseCannotAppendAtOnce(path, status);
    } else {
        RefuseNonRegularFile(path, status);
        RefuseSettingsOthersCanChange(path, status);
    }
    return file;
}
