#include "platform/win32/seam_text_input.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/seam_text.h"
#include "text/utf8.h"

namespace {
constexpr size_t kChunk = 64 * 1024;
}

std::string LineBytesToSeam(const std::string& line) {
    // A line in a single-byte code page with letters beyond ASCII is almost
    // never well-formed UTF-8, so lines saved in the code page read as they
    // always did.
    if (IsUtf8BeyondAscii(line)) return line;
    return CodePageToSeam(line);
}

bool SeamTextInput::DecodeMore() {
    text_.clear();
    position_ = 0;
    while (text_.empty()) {
        if (rawAtEnd_) return false;
        const size_t searched = unfinished_.size();  // holds no CR
        unfinished_.resize(searched + kChunk);
        const size_t got = raw_->Read(&unfinished_[searched], kChunk);
        unfinished_.resize(searched + got);
        if (got == 0) {
            rawAtEnd_ = true;  // the last line, without its end
            text_ = LineBytesToSeam(unfinished_);
            unfinished_.clear();
            continue;
        }
        size_t start = 0;
        for (size_t cr = unfinished_.find('\r', searched); cr != std::string::npos;
             cr = unfinished_.find('\r', start)) {
            text_ += LineBytesToSeam(unfinished_.substr(start, cr + 1 - start));
            start = cr + 1;
        }
        unfinished_.erase(0, start);
    }
    return true;
}

size_t SeamTextInput::Read(char* buffer, size_t size) {
    if (position_ == text_.size() && !DecodeMore()) return 0;
    const size_t count = std::min(size, text_.size() - position_);
    std::memcpy(buffer, text_.data() + position_, count);
    position_ += count;
    return count;
}
