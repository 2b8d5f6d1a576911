#pragma once
// A settings file read as seam text (UTF-8), line by line. A line that is
// well-formed UTF-8 and holds at least one character beyond ASCII, as
// Notepad saves it, is taken as it is; any other line is in the system
// code page and is converted. Each line decides for itself, so a line that
// another editor added in the code page leaves the others as they are.
// A line ends at a CR, as the text-file services split lines here; a LF
// after it is ASCII and reads the same either way. A byte-order mark is
// not removed: it stays in the first line and takes part in its decision.
//
// The file is read in chunks and only whole lines are decoded: what is
// held grows with the longest line, not with the file.
#include <memory>
#include <string>

#include "host/raw_file.h"

// The seam text of one line's bytes, by the rule above.
std::string LineBytesToSeam(const std::string& line);

class SeamTextInput : public RawFile {
public:
    explicit SeamTextInput(std::unique_ptr<RawFile> raw) : raw_(std::move(raw)) {}

    size_t Read(char* buffer, size_t size) override;
    void Write(const std::string& bytes) override { raw_->Write(bytes); }

private:
    bool DecodeMore();  // false at the end of the file

    std::unique_ptr<RawFile> raw_;
    std::string unfinished_;  // the bytes after the last CR read: a line not yet whole
    std::string text_;        // decoded, not yet handed out
    size_t position_ = 0;
    bool rawAtEnd_ = false;
};
