#pragma once
// A file read as seam text (UTF-8). A file that is well-formed UTF-8 and
// holds at least one character beyond ASCII, as Notepad saves it, is taken
// as it is; any other file is in the system code page and is converted.
// The whole file decides, so it is read whole at the first Read. A
// byte-order mark is not removed: it stays in the first line.
#include <memory>
#include <string>

#include "host/raw_file.h"

// The seam text of a file's bytes, by the rule above.
std::string FileBytesToSeam(const std::string& bytes);

class SeamTextInput : public RawFile {
public:
    explicit SeamTextInput(std::unique_ptr<RawFile> raw) : raw_(std::move(raw)) {}

    size_t Read(char* buffer, size_t size) override;
    void Write(const std::string& bytes) override { raw_->Write(bytes); }

private:
    std::unique_ptr<RawFile> raw_;
    bool decoded_ = false;
    std::string text_;
    size_t position_ = 0;
};
