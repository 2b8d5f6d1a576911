#include "text/caption_key.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "text/utf8.h"

namespace {

// Letters first, first + step, ... (count of them) have the key letter + delta.
struct KeyRun {
    char32_t first;
    uint16_t count;
    uint8_t step;
    int32_t delta;
};

constexpr KeyRun kRuns[] = {
#include "text/case_table.inc"
};

}  // namespace

char32_t CaptionKeyOf(char32_t letter) {
    if (letter < 0x80) return (letter >= 'a' && letter <= 'z') ? letter - 0x20 : letter;
    // The last run that starts at or before the letter.
    const KeyRun* run = std::upper_bound(std::begin(kRuns), std::end(kRuns), letter,
                                         [](char32_t c, const KeyRun& r) { return c < r.first; });
    if (run == std::begin(kRuns)) return letter;
    --run;
    const char32_t offset = letter - run->first;
    if (offset % run->step != 0 || offset / run->step >= run->count) return letter;
    return static_cast<char32_t>(static_cast<int32_t>(letter) + run->delta);
}

std::string CaptionKey(const std::string& caption) {
    std::string key;
    key.reserve(caption.size());
    for (size_t i = 0; i < caption.size();) {
        const char c = caption[i];
        if (static_cast<unsigned char>(c) < 0x80) {  // most captions are ASCII: the short way
            key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
            ++i;
            continue;
        }
        char32_t letter;
        if (DecodeUtf8(caption, i, letter)) AppendUtf8(key, CaptionKeyOf(letter));
        else key += caption[i++];  // never part of a well-formed letter, before or after
    }
    return key;
}
