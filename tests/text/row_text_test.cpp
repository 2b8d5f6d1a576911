// What a row shows of a text too long to draw.
#include <gtest/gtest.h>

#include "text/row_text.h"
#include "text/utf8.h"

namespace {

const std::string kMark = "\u2026";

TEST(RowText, ShowsATextWholeUpToTheRowsLengthAndCutsWithAMarkBeyond) {
    const std::string e = "\xC3\xA9";  // two bytes, one character
    const std::string fill(kRowCharacters - 1, 'x');
    const struct {
        std::string text;
        std::string row;
    } cases[] = {
        {"", ""},
        {"Line Monitor - Station 1", "Line Monitor - Station 1"},
        {fill + "y", fill + "y"},                      // the row's length: whole
        {fill + "yz", fill + kMark},                   // one more: cut
        {std::string(300 * 1024, 'x'), fill + kMark},  // a few hundred KiB
        // Counted in characters, and never cut inside one.
        {std::string(kRowCharacters, '\xE9').replace(0, 1, e), std::string(kRowCharacters, '\xE9').replace(0, 1, e)},
        {[&] { std::string t; for (size_t i = 0; i < kRowCharacters + 1; ++i) t += e; return t; }(),
         [&] { std::string t; for (size_t i = 0; i < kRowCharacters - 1; ++i) t += e; return t + kMark; }()},
    };
    for (const auto& c : cases) {
        const std::string row = RowText(c.text);
        EXPECT_EQ(row, c.row) << c.text.substr(0, 40) << "… of " << c.text.size() << " bytes";
        EXPECT_LE(CharacterCount(row), kRowCharacters);
    }
}

}  // namespace
