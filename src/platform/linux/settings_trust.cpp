#include "platform/linux/settings_trust.h"

#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include "host/host_error.h"
#include "platform/linux/link_folders.h"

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

// A user other than `owner` in the group: listed in it, or with it as
// primary group. Empty when there is none.
std::string OtherMember(gid_t gid, const std::string& owner) {
    if (const group* found = getgrgid(gid)) {
        for (char** member = found->gr_mem; *member; ++member)
            if (owner != *member) return *member;
    }
    std::string other;
    setpwent();
    while (const passwd* user = getpwent()) {
        if (user->pw_gid == gid && owner != user->pw_name) {
            other = user->pw_name;
            break;
        }
    }
    endpwent();
    return other;
}

// The group that may write to a file or folder of this status, as said in
// the refusal; empty when it is the owner's own private group alone.
std::string GroupThatMayWrite(const struct stat& status) {
    const std::string group = GroupName(status.st_gid);
    const passwd* found = getpwuid(status.st_uid);
    if (!found || found->pw_gid != status.st_gid || group != found->pw_name) return "its group " + group;
    const std::string other = OtherMember(status.st_gid, found->pw_name);
    return other.empty() ? "" : "its group " + group + " (" + other + " is in it too)";
}

// Set up for everyone to make files in, each user's own safe from the
// others: it is to be left as it is.
bool SharedByDesign(const struct stat& status) {
    return S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) && (status.st_mode & S_IWOTH);
}

// The folder that tolvane-setup makes when it is given none.
std::string SetupFolder() {
    const char* data = getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/tolvane";
    const char* home = getenv("HOME");
    return std::string(home && home[0] ? home : "~") + "/.local/share/tolvane";
}

// Who, besides its owner, can change a file or folder of this status; empty
// when nobody can and the owner is the user running or root.
std::string OthersWhoCanChange(const struct stat& status) {
    std::string others;
    const uid_t user = geteuid();
    if (status.st_uid != user && status.st_uid != 0) others = "it belongs to " + UserName(status.st_uid);
    const std::string group = status.st_mode & S_IWGRP ? GroupThatMayWrite(status) : "";
    const bool everyone = status.st_mode & S_IWOTH;
    if (!group.empty() || everyone) {
        if (!others.empty()) others += ", and ";
        others += group;
        if (!group.empty() && everyone) others += " and ";
        if (everyone) others += "every user";
        others += " may write to it";
    }
    return others;
}

std::string Fix(const std::string& path, const struct stat& status) {
    if (SharedByDesign(status))
        return "leave this shared folder as it is and keep Tolvane in a folder of your own, such as the one "
               "that tolvane-setup makes when it is given none: " + SetupFolder();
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
    // A folder that cannot be looked at is left to the open to report.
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
    RefuseFoldersOthersCanChange(path);
}

void RefuseFoldersOthersCanChange(const std::string& path) {
    for (const std::string& folder : LinkFolders(path)) RefuseFolderOthersCanChange(folder);
}
