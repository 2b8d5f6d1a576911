#include "text/row_text.h"

#include "text/utf8.h"

std::string RowText(const std::string& text) {
    // No character takes less than a byte.
    if (text.size() <= kRowCharacters || CharacterCount(text) <= kRowCharacters) return text;
    return text.substr(0, LengthOfFirstCharacters(text, kRowCharacters - 1)) + "\u2026";
}
