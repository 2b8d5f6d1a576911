#pragma once
// Files on Linux: plain POSIX files beside the executable.
#include "host/file_system.h"

class PosixFileSystem : public FileSystem {
public:
    PosixFileSystem();
    std::unique_ptr<RawFile> OpenFile(const std::string& path, OpenMode mode) override;
    std::string AppDirectory() override;
    std::string PathSeparator() override { return "/"; }
};
