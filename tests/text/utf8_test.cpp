// Characters as the caption key counts them, for the bound on captions.
#include <gtest/gtest.h>

#include "text/utf8.h"

namespace {

TEST(Utf8, CharactersCountedAsTheCaptionKeyKeepsThem) {
    const struct {
        const char* text;
        size_t characters;
        size_t firstTwoBytes;  // how many bytes the first two characters take
    } cases[] = {
        {"", 0, 0},
        {"ab", 2, 2},
        {"\xC3\xA9t\xC3\xA9", 3, 3},
        {"\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E!", 3, 8},
        {"\xE9t\xE9", 3, 2},                // Latin-1 bytes: one character each
        {"\xC3\xA9\xE2\x82", 3, 3},         // a character cut short: its bytes count apart
        {"\xED\xA0\x80x", 4, 2},            // a surrogate is no character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterCount(c.text), c.characters) << c.text;
        EXPECT_EQ(LengthOfFirstCharacters(c.text, 2), c.firstTwoBytes) << c.text;
    }
    EXPECT_EQ(LengthOfFirstCharacters("abc", 0), 0u);
}

}  // namespace
