// The Linux files under the text-file services: errors that say what and
// where, one write per line, nothing a started program could inherit, and
// only settings that are a regular file that others cannot change.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/host_error.h"
#include "platform/linux/posix_file.h"

namespace {

class PosixFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tolvane-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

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
    OpenPosixFile(path, OpenMode::Append)->Write("one\r\n");
    OpenPosixFile(path, OpenMode::Append)->Write("two\r\n");
    EXPECT_EQ(Slurp(path), "one\r\ntwo\r\n");

    auto file = OpenPosixFile(path, OpenMode::Input);
    char buffer[64];
    EXPECT_EQ(file->Read(buffer, sizeof buffer), 10u);
    EXPECT_EQ(std::string(buffer, 10), "one\r\ntwo\r\n");
    EXPECT_EQ(file->Read(buffer, sizeof buffer), 0u);
}

TEST_F(PosixFileTest, OpenErrorsNameThePathAndTheCause) {
    HostError missing = ErrorOf(dir_ + "/tolvane.ini", OpenMode::Input);
    EXPECT_EQ(missing.number, kErrorFileNotFound);
    EXPECT_EQ(missing.description, "File not found: " + dir_ + "/tolvane.ini");

    const std::string folder = dir_ + "/Tolvane.log";
    mkdir(folder.c_str(), 0755);
    HostError directory = ErrorOf(folder, OpenMode::Append);
    EXPECT_EQ(directory.number, kErrorPathAccess);
    EXPECT_EQ(directory.description, "Cannot open " + folder + " for appending: Is a directory");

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

TEST_F(PosixFileTest, WriteErrorsNameThePath) {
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

// Refused at the open, which does not wait: a pipe with no writer would
// hold it, and /dev/zero would never end.
TEST_F(PosixFileTest, OnlyARegularFileIsRead) {
    const std::string ini = dir_ + "/tolvane.ini";
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir_ + "/socket";
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        const char* name;
        std::string path;
        std::string said;
    };
    const Case cases[] = {
        {"pipe", fifo, fifo + " is a named pipe (FIFO)"},
        {"folder", dir_, dir_ + " is a folder"},
        {"device", "/dev/null", "/dev/null is a character device"},
        {"socket", socketPath, socketPath + " is a socket"},
        {"symlink to a device", ini + "-zero", ini + "-zero leads to /dev/zero, a character device"},
        {"symlink to a pipe", ini + "-fifo", ini + "-fifo leads to " + fifo + ", a named pipe (FIFO)"},
    };
    ASSERT_EQ(symlink("/dev/zero", (ini + "-zero").c_str()), 0);
    ASSERT_EQ(symlink(fifo.c_str(), (ini + "-fifo").c_str()), 0);
    for (const Case& c : cases) {
        HostError refused = ErrorOf(c.path, OpenMode::Input);
        EXPECT_EQ(refused.number, kErrorPathAccess) << c.name;
        EXPECT_EQ(refused.description, "Not a regular file: " + c.said) << c.name;
    }
    close(listening);
}

// The log: nothing at its name may keep an open or a write waiting. A pipe
// with a reader takes lines until it is full and then waits, one without
// a reader waits in the open; the memory devices take every write at once.
TEST_F(PosixFileTest, TheLogIsAppendedOnlyWhereNoWriteWaits) {
    const std::string fifo = dir_ + "/Tolvane.log";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string said = "Not a regular file: " + fifo + " is a named pipe (FIFO)";
    EXPECT_EQ(ErrorOf(fifo, OpenMode::Append).description, said) << "no reader";
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(ErrorOf(fifo, OpenMode::Append).description, said) << "a reader";
    close(reader);
    const std::string link = dir_ + "/tty.log";
    ASSERT_EQ(symlink("/dev/tty", link.c_str()), 0);
    const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (tty >= 0) {  // a terminal is there to be refused
        close(tty);
        EXPECT_EQ(ErrorOf(link, OpenMode::Append).description,
                  "Not a regular file: " + link + " leads to /dev/tty, a character device");
    }
    EXPECT_NO_THROW(OpenPosixFile("/dev/null", OpenMode::Append)->Write("gone\r\n"));
}

// A line cut short by a limit on the file's size, as by a full disk, is
// taken off again: the file holds the lines before it, whole.
TEST_F(PosixFileTest, ALineCutShortIsTakenOff) {
    const std::string path = dir_ + "/Tolvane.log";
    OpenPosixFile(path, OpenMode::Append)->Write("00:00.01 -> Started\r\n");
    rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limit = before;
    limit.rlim_cur = 30;  // room for 9 bytes of the next line
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string said;
    try {
        OpenPosixFile(path, OpenMode::Append)->Write("00:00.02 -> Loaded Settings\r\n");
    } catch (const HostError& error) {
        said = error.description;
    }
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(said, "Cannot write to " + path + ": only 9 of 29 bytes written");
    EXPECT_EQ(Slurp(path), "00:00.01 -> Started\r\n");
}

const char kBecause[] =
    ". The settings' PROGRAM= lines run as you, so only you and root may change them. Fix: ";

// Whoever can change the settings, or the folder that holds them and the
// program, can run programs as the user: only the owner may, and the owner
// is the user or root. The group here is one that others may be in: as
// root, nogroup; else the user's group, unless it is the user's own.
TEST_F(PosixFileTest, SettingsThatOthersCanChangeAreRefused) {
    const std::string ini = dir_ + "/tolvane.ini";
    std::ofstream(ini) << "TITLE=x\r\n";
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir_.c_str(), 0, 65534), 0);
        ASSERT_EQ(chown(ini.c_str(), 0, 65534), 0);
    }
    struct stat folderStatus;
    ASSERT_EQ(stat(dir_.c_str(), &folderStatus), 0);
    const std::string group = getgrgid(folderStatus.st_gid)->gr_name;
    const bool groupOfOthers = geteuid() == 0 || group != getpwuid(geteuid())->pw_name;
    const std::string because = kBecause + std::string("chmod go-w '");
    const char* home = getenv("HOME");
    const std::string ownFolder = std::string(home ? home : "~") + "/.local/share/tolvane";
    struct Case {
        mode_t file, folder;
        std::string said;  // empty: read
    };
    const Case cases[] = {
        {0644, 0755, ""},
        {0600, 0700, ""},
        {0444, 0500, ""},
        {0646, 0755, ini + ": every user may write to it" + because + ini + "'"},
        {0644, 0757, "the folder " + dir_ + ": every user may write to it" + because + dir_ + "'"},
        // Shared by design: the fix is a folder of one's own, never to close it.
        {0644, 01757, "the folder " + dir_ + ": every user may write to it" + kBecause +
                          "leave this shared folder as it is and keep Tolvane in a folder of your own, such as "
                          "the one that tolvane-setup makes when it is given none: " + ownFolder},
    };
    const Case groupCases[] = {
        {0664, 0755, ini + ": its group " + group + " may write to it" + because + ini + "'"},
        {0666, 0755, ini + ": its group " + group + " and every user may write to it" + because + ini + "'"},
        {0644, 0775, "the folder " + dir_ + ": its group " + group + " may write to it" + because + dir_ + "'"},
        {0644, 0777, "the folder " + dir_ + ": its group " + group + " and every user may write to it" + because +
                         dir_ + "'"},
    };
    const auto check = [&](const Case& c) {
        chmod(ini.c_str(), c.file);
        chmod(dir_.c_str(), c.folder);
        if (c.said.empty()) {
            EXPECT_NO_THROW(OpenPosixFile(ini, OpenMode::Input)) << std::oct << c.file << " in " << c.folder;
            return;
        }
        HostError refused = ErrorOf(ini, OpenMode::Input);
        EXPECT_EQ(refused.number, kErrorPermissionDenied);
        EXPECT_EQ(refused.description, "Others can change " + c.said) << std::oct << c.file << " in " << c.folder;
    };
    for (const Case& c : cases) check(c);
    if (groupOfOthers) {
        for (const Case& c : groupCases) check(c);
    }
    chmod(dir_.c_str(), 0700);

    // Settings of another user, where a test may give them away.
    if (geteuid() == 0) {
        chmod(ini.c_str(), 0644);
        ASSERT_EQ(chown(ini.c_str(), 65534, 65534), 0);
        const std::string owner = getpwuid(65534) ? getpwuid(65534)->pw_name : "65534";
        EXPECT_EQ(ErrorOf(ini, OpenMode::Input).description,
                  "Others can change " + ini + ": it belongs to " + owner + kBecause + "sudo chown root '" + ini +
                      "'");
    }
}

// A symlink leads elsewhere: the folder of every link on the way decides
// what is read too, whether the link is the file's name or a folder's.
TEST_F(PosixFileTest, EveryFolderOfALinkOnTheWayIsChecked) {
    const std::string own = dir_ + "/own", shared = dir_ + "/shared", real = dir_ + "/real";
    for (const std::string& folder : {own, shared, real}) mkdir(folder.c_str(), 0755);
    chmod(shared.c_str(), 0757);
    std::ofstream(real + "/real.ini") << "TITLE=x\r\n";
    chmod((real + "/real.ini").c_str(), 0644);
    const std::string refusedShared = "Others can change the folder " + shared + ": every user may write to it" +
                                      kBecause + "chmod go-w '" + shared + "'";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // the link, where it leads
        std::string path, said;                                    // said empty: read
    };
    const Case cases[] = {
        {"links in folders of one's own", {{own + "/a.ini", "../real/real.ini"}}, own + "/a.ini", ""},
        {"a link through a shared folder",
         {{own + "/b.ini", shared + "/hop.ini"}, {shared + "/hop.ini", real + "/real.ini"}},
         own + "/b.ini",
         refusedShared},
        {"a relative link through a shared folder",
         {{own + "/c.ini", "../shared/hop2.ini"}, {shared + "/hop2.ini", "../real/real.ini"}},
         own + "/c.ini",
         refusedShared},
        {"a folder's link planted in a shared folder",
         {{own + "/via", shared + "/to-real"}, {shared + "/to-real", real}},
         own + "/via/real.ini",
         refusedShared},
        {"a folder's link in a folder of one's own", {{own + "/fine", real}}, own + "/fine/real.ini", ""},
    };
    for (const Case& c : cases) {
        for (const auto& link : c.links) ASSERT_EQ(symlink(link.second.c_str(), link.first.c_str()), 0) << c.name;
        if (c.said.empty()) {
            EXPECT_NO_THROW(OpenPosixFile(c.path, OpenMode::Input)) << c.name;
            continue;
        }
        EXPECT_EQ(ErrorOf(c.path, OpenMode::Input).description, c.said) << c.name;
        EXPECT_EQ(ErrorOf(c.path, OpenMode::Append).description, c.said) << c.name << ", the log";
    }
    EXPECT_EQ(Slurp(real + "/real.ini"), "TITLE=x\r\n");
}

TEST_F(PosixFileTest, DescriptorsAreCloseOnExecAndAppendOnly) {
    const std::string path = dir_ + "/Tolvane.log";
    auto log = OpenPosixFile(path, OpenMode::Append);
    auto ini = OpenPosixFile(path, OpenMode::Input);
    int seen = 0;
    for (int fd = 3; fd < 1024; ++fd) {
        char target[4096];
        const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
        if (n <= 0 || std::string(target, n) != path) continue;
        ++seen;
        const int flags = fcntl(fd, F_GETFD);
        EXPECT_TRUE(flags & FD_CLOEXEC) << "fd " << fd;
        const int status = fcntl(fd, F_GETFL);
        if ((status & O_ACCMODE) == O_WRONLY) {
            EXPECT_TRUE(status & O_APPEND);
        }
    }
    EXPECT_EQ(seen, 2);
}

}  // namespace
