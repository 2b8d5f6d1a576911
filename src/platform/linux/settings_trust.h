#pragma once
// What Tolvane reads is its settings file, whose PROGRAM= lines run as the
// user: whoever can change the file, or the folder that holds it and the
// program, can run programs as the user. So a file read must be a regular
// file (a pipe or a device could block the start or never end), and it and
// its folder may be changed only by their owner, who is the user or root.
//
// The rule, which tolvane-setup keeps with the same words:
// - the owner of the file or folder is the user or root;
// - neither every user nor its group may write to it, except the owner's
//   own private group: named after the owner, the owner's primary group,
//   and nobody else in it (no other user listed in it, none with it as
//   primary group), as a umask of 002 makes on desktops that give every
//   user a group of their own;
// - the folders checked are the one that holds each symlink on the way to
//   the file and the one that holds the file itself; the folders above
//   them are not (in a sticky parent such as /tmp nobody else can replace
//   a folder that the user owns).
// The fix offered for a folder that every user may write to and whose
// sticky bit is set (such as /tmp) is a folder of one's own: it is shared
// by design, and closing it would break it for everyone.
//
// The log is written into the settings' folder, so the same folders are
// checked before a line is appended to it.
#include <string>
#include <sys/stat.h>

// Throws HostError naming the path and what it is when `status` is not a
// regular file's. `status` is that of the file opened at `path`.
void RefuseNonRegularFile(const std::string& path, const struct stat& status);

// Throws HostError saying who else can change the file or a folder that
// decides what `path` opens, and how to fix that. `status` is that of the
// file opened at `path`.
void RefuseSettingsOthersCanChange(const std::string& path, const struct stat& status);

// The same for the folders alone, for a file to append to that may not
// exist yet.
void RefuseFoldersOthersCanChange(const std::string& path);

// For an open of `path` that failed: throws the error of RefuseNonRegularFile
// when something other than a regular file stands there (a socket, say).
void RefuseNonRegularPath(const std::string& path);
