#pragma once
// What the text-file services need of a platform: a way to open a file.
#include <memory>
#include <string>

#include "host/raw_file.h"

class FileOpener {
public:
    virtual ~FileOpener() = default;
    // Opens `path` for reading, or for appending (created when missing).
    // Throws HostError naming the path.
    virtual std::unique_ptr<RawFile> OpenFile(const std::string& path, OpenMode mode) = 0;
};
