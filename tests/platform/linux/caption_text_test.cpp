// Captions as X11 stores them, and Xft.dpi.
#include <gtest/gtest.h>

#include "platform/x11/caption_text.h"
#include "platform/x11/display_dpi.h"

namespace {

TEST(CaptionDecoding, Latin1) {
    EXPECT_EQ(Latin1ToUtf8("Caf\xE9 \xC4rger"), "Caf\xC3\xA9 \xC3\x84rger");
    EXPECT_EQ(Latin1ToUtf8("plain"), "plain");
    // COMPOUND_TEXT needs an X server to convert it: the window list's
    // tests have that table, for real windows.
}

TEST(CaptionDecoding, ReadingsOfWmName) {
    // A STRING of UTF-8 bytes with a letter beyond ASCII reads both ways;
    // every other caption one way.
    constexpr unsigned long kString = 31, kUtf8String = 400;
    const struct {
        unsigned long type;
        const char* bytes;
        std::vector<std::string> readings;
    } cases[] = {
        {kString, "Caf\xC3\xA9", {"Caf\xC3\x83\xC2\xA9", "Caf\xC3\xA9"}},
        {kString, "Caf\xE9", {"Caf\xC3\xA9"}},
        {kString, "Plain", {"Plain"}},
        {kUtf8String, "Caf\xC3\xA9", {"Caf\xC3\xA9"}},
    };
    for (const auto& c : cases) EXPECT_EQ(WmNameReadings(nullptr, c.type, kUtf8String, c.bytes), c.readings) << c.bytes;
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
