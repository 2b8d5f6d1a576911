#pragma once
#include <cstddef>
#include <string>

enum class OpenMode { Input, Append };

// One open file of the platform, unbuffered. Closing is the destructor's job.
class RawFile {
public:
    virtual ~RawFile() = default;
    // Reads up to `size` bytes; 0 at the end of the file.
    virtual size_t Read(char* buffer, size_t size) = 0;
    // Writes all of `bytes` with one system call, so that two processes
    // appending to the same file never interleave inside a line. A write
    // cut short (a full disk) takes off what it wrote, so that the file
    // holds whole lines only, and throws.
    virtual void Write(const std::string& bytes) = 0;
};

