#include "platform/x11/settings_trust.h"

#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include "host/host_error.h"

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "folder";
    if (S_ISFIFO(mode)) return "named pipe (FIFO)";
    if (S_ISCHR(mode)) return "character device";
    if (S_ISBLK(mode)) return "block device";
    if (S_ISSOCK(mode)) return "socket";
    return "special file";
}

std::string UserName(uid_t uid) {
    const passwd* user = getpwuid(uid);
    return user ? user->pw_name : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    const group* found = getgrgid(gid);
    return found ? found->gr_name : std::to_string(gid);
}

// The path as one word for a shell, for the fix to copy.
std::string ShellWord(const std::string& text) {
    std::string word = "'";
    for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Who, besides its owner, can change a file or folder of this status; empty
// when nobody can and the owner is the user running or root.
std::string OthersWhoCanChange(const struct stat& status) {
    std::string others;
    const uid_t user = geteuid();
    if (status.st_uid != user && status.st_uid != 0) others = "it belongs to " + UserName(status.st_uid);
    const bool group = status.st_mode & S_IWGRP, everyone = status.st_mode & S_IWOTH;
    if (group || everyone) {
        if (!others.empty()) others += ", and ";
        if (group) others += "its group " + GroupName(status.st_gid);
        if (group && everyone) others += " and ";
        if (everyone) others += "every user";
        others += " may write to it";
    }
    return others;
}

std::string Fix(const std::string& path, const struct stat& status) {
    std::string fix;
    const uid_t user = geteuid();
    if (status.st_uid != user && status.st_uid != 0) fix = "sudo chown " + UserName(user) + " " + ShellWord(path);
    if (status.st_mode & (S_IWGRP | S_IWOTH)) {
        if (!fix.empty()) fix += " && ";
        fix += "chmod go-w " + ShellWord(path);
    }
    return fix;
}

// The words that tolvane-setup uses too, for a folder that others can change.
void RefuseWhenOthersCanChange(const std::string& what, const std::string& path, const struct stat& status) {
    const std::string others = OthersWhoCanChange(status);
    if (others.empty()) return;
    throw HostError(kErrorPermissionDenied,
                    "Others can change " + what + path + ": " + others +
                        ". The settings' PROGRAM= lines run as you, so only you and root may change "
                        "them. Fix: " + Fix(path, status));
}

void RefuseFolderOthersCanChange(const std::string& folder) {
    struct stat status;
    // A folder that cannot be looked at is left to the read to report.
    if (stat(folder.c_str(), &status) != 0) return;
    RefuseWhenOthersCanChange("the folder ", folder, status);
}

}  // namespace

void RefuseNonRegularFile(const std::string& path, const struct stat& status) {
    if (S_ISREG(status.st_mode)) return;
    std::string what = "is a " + KindOf(status.st_mode);
    struct stat link;
    char target[PATH_MAX];
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && realpath(path.c_str(), target))
        what = "leads to " + std::string(target) + ", a " + KindOf(status.st_mode);
    throw HostError(kErrorPathAccess, "Not a regular file: " + path + " " + what);
}

void RefuseNonRegularPath(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0) RefuseNonRegularFile(path, status);
}

void RefuseSettingsOthersCanChange(const std::string& path, const struct stat& status) {
    RefuseWhenOthersCanChange("", path, status);
    const std::string folder = FolderOf(path);
    RefuseFolderOthersCanChange(folder);
    // Where the file is a symlink, also the folder that holds the file itself.
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) && FolderOf(real) != folder) RefuseFolderOthersCanChange(FolderOf(real));
}
