// Box texts broken into lines, measured here as one pixel a character.
#include <gtest/gtest.h>

#include "platform/fltk/wrap_text.h"
#include "text/utf8.h"

namespace {

int Characters(const std::string& line) { return static_cast<int>(CharacterCount(line)); }

TEST(WrapText, BreaksAtSpacesInsideAWordOnlyWhereItIsWiderThanALineAndCutsWithAMark) {
    const struct {
        const char* text;
        int width;
        size_t lines;
        const char* wrapped;
    } cases[] = {
        {"Others can change it", 40, 5, "Others can change it"},
        {"Others can change it", 10, 5, "Others can\nchange it"},
        {"Others can change it", 9, 5, "Others\ncan\nchange it"},
        // Its own line ends stay, and the spaces that begin a line.
        {"Unknown line : \n  TITLE=x", 14, 5, "Unknown line :\n  TITLE=x"},
        {"a\n\nb", 5, 5, "a\n\nb"},
        // A path without spaces breaks where the line is full.
        {"Fix: chmod go-w '/home/user/very/long/folder'", 16, 5,
         "Fix: chmod go-w\n'/home/user/very\n/long/folder'"},
        // Between two characters, never inside one.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 2, 5, "\xC3\xA9\xC3\xA9\n\xC3\xA9\xC3\xA9\n\xC3\xA9"},
        // More lines than there is room for: the last shown ends with the
        // mark, still within the width.
        {"one two three four five", 5, 2, "one\ntwo\xE2\x80\xA6"},
        {"abcdefghijklmnopqrstuvwxyz", 5, 2, "abcde\nfghi\xE2\x80\xA6"},
        {"", 5, 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapText(c.text, c.width, c.lines, Characters), c.wrapped) << c.text << " at " << c.width;
}

TEST(WrapText, MeasuresNoMoreThanTheLinesItShowsOfAHugeText) {
    // A settings line of a few hundred KiB in a box of ten lines.
    size_t measured = 0;
    const std::string huge(300 * 1024, 'x');
    const std::string wrapped = WrapText(huge + " and more", 100, 10, [&](const std::string& line) {
        measured += line.size();
        return Characters(line);
    });
    EXPECT_EQ(wrapped.size(), 10 * 101 - 1 + 2);  // ten lines of 100, the last ends with the mark's 3 bytes
    EXPECT_LT(measured, 3 * huge.size());
}

}  // namespace
