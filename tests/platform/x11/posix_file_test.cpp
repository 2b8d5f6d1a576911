// The Linux files under the text-file services: errors that say what and
// where, one write per line, nothing a started program could inherit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "host/host_error.h"
#include "platform/x11/posix_file.h"

namespace {

// Every test gets its own folder, which mkdtemp makes with mode 0700. Opening for Input also
// judges the folder that holds the file, so this private folder passes that check until a test
// loosens it.
class PosixFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/tolvane-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Reads with a plain ifstream, so what was written is checked without relying on the code
    // under test. Binary mode keeps \r\n byte for byte; a file that cannot be opened gives an
    // empty string.
    std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // An open that succeeds is recorded as a failure, and number 0 with an empty description comes
    // back, so the caller's own expectations fail too and the test runs on.
    HostError ErrorOf(const std::string& path, OpenMode mode) {
        try {
            OpenPosixFile(path, mode);
        } catch (const HostError& error) {
            return error;
        }
        ADD_FAILURE() << "no error opening " << path;
        return HostError(0, "");
    }

    std::string dir_;
};

TEST_F(PosixFileTest, AppendCreatesThenAppendsAndReadReturnsAll) {
    const std::string path = dir_ + "/Tolvane.log";
    // The returned file is a temporary that is gone at the end of the statement, so the second
    // line opens the file anew: Append has to create it the first time and keep its content the
    // second.
    OpenPosixFile(path, OpenMode::Append)->Write("one\r\n");
    OpenPosixFile(path, OpenMode::Append)->Write("two\r\n");
    EXPECT_EQ(Slurp(path), "one\r\ntwo\r\n");

    auto file = OpenPosixFile(path, OpenMode::Input);
    char buffer[64];
    // Two lines of 5 bytes each, \r\n included, make 10. The next Read returns 0, which is how the
    // end of the file shows.
    EXPECT_EQ(file->Read(buffer, sizeof buffer), 10u);
    EXPECT_EQ(std::string(buffer, 10), "one\r\ntwo\r\n");
    EXPECT_EQ(file->Read(buffer, sizeof buffer), 0u);
}

TEST_F(PosixFileTest, OpenErrorsNameThePathAndTheCause) {
    HostError missing = ErrorOf(dir_ + "/tolvane.ini", OpenMode::Input);
    EXPECT_EQ(missing.number, kErrorFileNotFound);
    EXPECT_EQ(missing.description, "File not found: " + dir_ + "/tolvane.ini");

    HostError directory = ErrorOf(dir_, OpenMode::Append);
    EXPECT_EQ(directory.number, kErrorPathAccess);
    EXPECT_EQ(directory.description, "Cannot open " + dir_ + " for appending: Is a directory");

    // The system's error is the same as for the missing ini above, but the number differs: Append
    // creates a missing file, so here it is the folder that is missing.
    HostError noFolder = ErrorOf(dir_ + "/gone/Tolvane.log", OpenMode::Append);
    EXPECT_EQ(noFolder.number, kErrorPathAccess);
    EXPECT_EQ(noFolder.description,
              "Cannot open " + dir_ + "/gone/Tolvane.log for appending: No such file or directory");

    if (geteuid() != 0) {  // root may open anything
        const std::string locked = dir_ + "/locked.ini";
        std::ofstream(locked) << "x";
        chmod(locked.c_str(), 0);
        HostError denied = ErrorOf(locked, OpenMode::Input);
        EXPECT_EQ(denied.number, kErrorPermissionDenied);
        EXPECT_EQ(denied.description, "Cannot open " + locked + " for reading: Permission denied");
    }
}

TEST_F(PosixFileTest, ReadAndWriteErrorsNameThePath) {
    // A folder opens for reading; reading it fails.
    auto folder = OpenPosixFile(dir_, OpenMode::Input);
    char buffer[16];
    try {
        folder->Read(buffer, sizeof buffer);
        ADD_FAILURE() << "read a folder";
    } catch (const HostError& error) {
        EXPECT_EQ(error.number, kErrorPathAccess);
        EXPECT_EQ(error.description, "Cannot read " + dir_ + ": Is a directory");
    }
    // /dev/full: every write fails as on a full disk.
    auto full = OpenPosixFile("/dev/full", OpenMode::Append);
    try {
        full->Write("line\r\n");
        ADD_FAILURE() << "wrote to /dev/full";
    } catch (const HostError& error) {
        EXPECT_EQ(error.number, kErrorDiskFull);
        EXPECT_EQ(error.description, "Cannot write to /dev/full: No space left on device");
    }
}

TEST_F(PosixFileTest, DescriptorsAreCloseOnExecAndAppendOnly) {
    const std::string path = dir_ + "/Tolvane.log";
    auto log = OpenPosixFile(path, OpenMode::Append);
    auto ini = OpenPosixFile(path, OpenMode::Input);
    int seen = 0;
    // Finds the descriptors from outside, by the path each /proc/self/fd link shows, starting
    // after the three standard streams. Numbers that are not open make readlink fail and are
    // skipped.
    for (int fd = 3; fd < 1024; ++fd) {
        char target[4096];
        const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
        // readlink adds no terminating zero, so the length n bounds the string.
        if (n <= 0 || std::string(target, n) != path) continue;
        ++seen;
        const int flags = fcntl(fd, F_GETFD);
        EXPECT_TRUE(flags & FD_CLOEXEC) << "fd " << fd;
        const int status = fcntl(fd, F_GETFL);
        // O_RDONLY is 0 and cannot be tested as a bit, hence the mask. Only the log's descriptor
        // is write-only; the one opened for Input has no need of O_APPEND.
        if ((status & O_ACCMODE) == O_WRONLY) {
            EXPECT_TRUE(status & O_APPEND);
        }
    }
    // Without this count the loop would pass even if it matched nothing. Both files are still held
    // open by log and ini, so both must be seen.
    EXPECT_EQ(seen, 2);
}

}  // namespace
