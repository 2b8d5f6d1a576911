/*
 * Keeps open files in a map by number and reads them through one chunk buffer per file. Eof and
 * LineInput both rely on Fill, which loads the next chunk only when the current one is used up, so
 * Eof may read from the file but consumes no text.
 */
#include "runtime/text_files.h"

#include "host/host_error.h"

namespace {
constexpr size_t kChunk = 64 * 1024;
}

int TextFiles::FreeFile() const {
    // Reserves nothing: two calls without an Open between them return the same number.
    int number = 1;
    while (files_.count(number)) ++number;
    return number;
}

void TextFiles::Open(int fileNumber, const std::string& path, OpenMode mode) {
    if (files_.count(fileNumber))
        throw HostError(kErrorBadFileNumber, "File number " + std::to_string(fileNumber) +
                                                 " is already open, opening " + path);
    OpenFile file;
    // Opened before the number is entered, so an open that throws leaves the number free.
    file.raw = opener_.OpenFile(path, mode);
    file.path = path;
    files_.emplace(fileNumber, std::move(file));
}

TextFiles::OpenFile& TextFiles::Find(int fileNumber) {
    auto it = files_.find(fileNumber);
    if (it == files_.end())
        throw HostError(kErrorBadFileNumber,
                        "Bad file number " + std::to_string(fileNumber) + ": no file is open under it");
    return it->second;
}

bool TextFiles::Fill(OpenFile& file) {
    if (file.position < file.buffer.size()) return true;
    if (file.rawAtEnd) return false;
    file.buffer.resize(kChunk);
    size_t got = file.raw->Read(&file.buffer[0], kChunk);
    file.buffer.resize(got);
    file.position = 0;
    if (got == 0) file.rawAtEnd = true;
    return got != 0;
}

bool TextFiles::Eof(int fileNumber) { return !Fill(Find(fileNumber)); }

std::string TextFiles::LineInput(int fileNumber) {
    OpenFile& file = Find(fileNumber);
    if (!Fill(file)) throw HostError(kErrorInputPastEnd, "Input past end of file " + file.path);
    const char* lineEnds = loneLineFeed_ == LoneLineFeed::EndsLine ? "\r\n" : "\r";
    std::string line;
    while (Fill(file)) {
        const size_t start = file.position;
        const size_t end = file.buffer.find_first_of(lineEnds, start);
        if (end == std::string::npos) {
            line.append(file.buffer, start, std::string::npos);
            file.position = file.buffer.size();
            continue;
        }
        line.append(file.buffer, start, end - start);
        // The CR test must come before Fill, which may replace the buffer that end indexes. For
        // "a\r\nb", end is 1 and position becomes 2, then 3, where b starts.
        file.position = end + 1;
        // A LF right after a CR belongs to the same line end, even when it
        // arrives in the next chunk.
        if (file.buffer[end] == '\r' && Fill(file) && file.buffer[file.position] == '\n') ++file.position;
        return line;
    }
    // Reached when the data runs out before a line end.
    return line;
}

void TextFiles::PrintLine(int fileNumber, const std::string& text) {
    Find(fileNumber).raw->Write(text + "\r\n");
}

void TextFiles::Close(int fileNumber) {
    // Called only for its throw: erase would silently accept an unknown number.
    Find(fileNumber);
    files_.erase(fileNumber);  // the RawFile closes itself
}
