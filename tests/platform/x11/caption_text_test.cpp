// Captions as X11 stores them, and the comparison that ignores case.
#include <gtest/gtest.h>

#include <clocale>

#include "platform/x11/caption_text.h"
#include "platform/x11/display_dpi.h"

namespace {

TEST(FoldCaption, EqualWhenOnlyTheCaseDiffers) {
    const struct {
        const char* a;
        const char* b;
    } same[] = {
        {"Queue Console", "QUEUE console"},
        {"CAF\xC3\x89", "caf\xC3\xA9"},                                    // CAFÉ, café
        {"\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90", "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},  // МОСКВА
        {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"},  // ΣΟΦΙΑ
        {"", ""},
    };
    for (const auto& c : same) EXPECT_EQ(FoldCaption(c.a), FoldCaption(c.b)) << c.a << " / " << c.b;
}

TEST(FoldCaption, DifferentCaptionsStayDifferent) {
    const struct {
        const char* a;
        const char* b;
    } different[] = {
        {"cafe", "caf\xC3\xA9"},             // an accent is not case
        {"Queue Console", "Queue Console "},  // whole caption only
        {"Queue", "Queue Console"},
        {"caf\xE9", "caf\xC3\xA9"},           // a stray Latin-1 byte is not é
        {"caf\xE9", "caf\xC9"},               // nor are two stray bytes one letter
        {"\xC3", "\xC3\x83"},                 // a cut sequence matches nothing whole
    };
    for (const auto& c : different) EXPECT_NE(FoldCaption(c.a), FoldCaption(c.b)) << c.a << " / " << c.b;
    EXPECT_EQ(FoldCaption("caf\xE9"), FoldCaption("CAF\xE9"));  // yet equal to itself, letters folded
}

TEST(FoldCaption, DoesNotDependOnTheUserLocale) {
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(FoldCaption("CAF\xC3\x89"), FoldCaption("caf\xC3\xA9"));
}

TEST(CaptionDecoding, Latin1) {
    EXPECT_EQ(Latin1ToUtf8("Caf\xE9 \xC4rger"), "Caf\xC3\xA9 \xC3\x84rger");
    EXPECT_EQ(Latin1ToUtf8("plain"), "plain");
    // COMPOUND_TEXT needs an X server to convert it: the window list's
    // tests have that table, for real windows.
}

TEST(XftDpi, ReadFromTheResourceString) {
    const struct {
        const char* resources;
        int dpi;
    } cases[] = {
        {"Xft.dpi:\t120\nXft.antialias:\t1\n", 120},
        {"Xft.antialias:\t1\nXft.dpi: 96.4\n", 96},
        {"Xft.dpi:\t144\nXft.dpi:\t192\n", 192},  // the last one wins
        {"", 0},
        {"Xft.dpi:\tlarge\n", 0},
        {"Xft.dpi:\t-96\n", 0},
        {"*dpi:\t120\nXft.dpis:\t120\n", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(XftDpiFromResources(c.resources), c.dpi) << c.resources;
}

}  // namespace
