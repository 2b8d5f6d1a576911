#include "platform/win32/seam_text_input.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/seam_text.h"
#include "text/utf8.h"

std::string FileBytesToSeam(const std::string& bytes) {
    // A file in a single-byte code page with letters beyond ASCII is almost
    // never well-formed UTF-8, so files saved in the code page read as they
    // always did.
    if (IsUtf8BeyondAscii(bytes)) return bytes;
    return CodePageToSeam(bytes);
}

size_t SeamTextInput::Read(char* buffer, size_t size) {
    if (!decoded_) {
        constexpr size_t kChunk = 64 * 1024;
        std::string bytes;
        size_t got;
        do {
            const size_t used = bytes.size();
            bytes.resize(used + kChunk);
            got = raw_->Read(&bytes[used], kChunk);
            bytes.resize(used + got);
        } while (got != 0);
        text_ = FileBytesToSeam(bytes);
        decoded_ = true;
    }
    const size_t count = std::min(size, text_.size() - position_);
    std::memcpy(buffer, text_.data() + position_, count);
    position_ += count;
    return count;
}
