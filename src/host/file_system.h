#pragma once
// The files of the program: the folder of its executable and the files in
// it, opened unbuffered (the runtime's text files are built on them).
#include <memory>
#include <string>

#include "host/raw_file.h"

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Opens `path` for reading, or for appending (created when missing).
    // Throws HostError naming the path.
    virtual std::unique_ptr<RawFile> OpenFile(const std::string& path, OpenMode mode) = 0;
    // Directory of the running executable, without a trailing separator.
    virtual std::string AppDirectory() = 0;
    // What joins AppDirectory and a file name: "\" on Windows, "/" on Linux.
    virtual std::string PathSeparator() = 0;
};
