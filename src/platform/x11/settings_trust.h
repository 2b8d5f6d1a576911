#pragma once
// What Tolvane reads is its settings file, whose PROGRAM= lines run as the
// user: whoever can change the file, or the folder that holds it and the
// program, can run programs as the user. So a file read must be a regular
// file (a pipe or a device could block the start or never end), and it and
// its folder may be changed only by their owner, who is the user or root.
#include <string>
#include <sys/stat.h>

// Throws HostError naming the path and what it is when `status` is not a
// regular file's. `status` is that of the file opened at `path`.
void RefuseNonRegularFile(const std::string& path, const struct stat& status);

// Throws HostError saying who else can change the file or its folder and
// how to fix that. `status` is that of the file opened at `path`.
void RefuseSettingsOthersCanChange(const std::string& path, const struct stat& status);

// For an open of `path` that failed: throws the error of RefuseNonRegularFile
// when something other than a regular file stands there (a socket, say).
void RefuseNonRegularPath(const std::string& path);
