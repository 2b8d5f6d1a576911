#pragma once
// The text-file services: files under numbers, read line by line or
// appended to line by line. Built once, by the runtime, on the platform's
// file system, so every host splits lines the same way.
//
// A line ends at CR LF or at CR alone; the line end is not part of the line.
// A LF that does not follow a CR ends a line too where the platform's text
// files say so (Linux), and stays in the line where they do not (Windows).
// The last line may lack its end, and an end at the very end of the file
// adds no empty line. PrintLine writes the text and CR LF with one write.
#include <map>
#include <memory>
#include <string>

#include "host/file_system.h"

enum class LoneLineFeed { StaysInLine, EndsLine };

class TextFiles {
public:
    TextFiles(FileSystem& opener, LoneLineFeed loneLineFeed) : opener_(opener), loneLineFeed_(loneLineFeed) {}

    int FreeFile() const;  // the lowest number not open
    void Open(int fileNumber, const std::string& path, OpenMode mode);
    bool Eof(int fileNumber);
    std::string LineInput(int fileNumber);
    void PrintLine(int fileNumber, const std::string& text);
    void Close(int fileNumber);

private:
    struct OpenFile {
        std::unique_ptr<RawFile> raw;
        std::string path;
        std::string buffer;  // bytes read but not yet returned
        size_t position = 0;
        bool rawAtEnd = false;
    };
    OpenFile& Find(int fileNumber);
    bool Fill(OpenFile& file);  // false at the end of the file

    FileSystem& opener_;
    const LoneLineFeed loneLineFeed_;
    std::map<int, OpenFile> files_;
};
