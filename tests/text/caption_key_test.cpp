// The one case rule: which captions are the same, case ignored.
#include <gtest/gtest.h>

#include <clocale>

#include "text/caption_key.h"

namespace {

struct Pair {
    const char* a;
    const char* b;
};

TEST(CaptionKey, EqualWhenOnlyTheCaseDiffers) {
    const Pair same[] = {
        {"Queue Console", "QUEUE console"},
        {"CAF\xC3\x89", "caf\xC3\xA9"},                                    // CAFÉ, café
        {"\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90", "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},  // МОСКВА
        {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"},  // ΣΟΦΙΑ
        {"\xC7\x84", "\xC7\x86"},                 // Ǆ and ǆ
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret, beyond the basic plane
        {"", ""},
    };
    for (const auto& c : same) EXPECT_EQ(CaptionKey(c.a), CaptionKey(c.b)) << c.a << " / " << c.b;
}

TEST(CaptionKey, EveryAsciiLetterMeetsItsOtherCaseAndNothingElse) {
    // Every printable character against every other: the same key only for
    // a letter and its other case, or for itself.
    for (char a = ' '; a <= '~'; ++a)
        for (char b = ' '; b <= '~'; ++b) {
            const bool pair = a != b && ((a >= 'a' && a <= 'z' && b == a - 'a' + 'A') ||
                                         (a >= 'A' && a <= 'Z' && b == a - 'A' + 'a'));
            EXPECT_EQ(CaptionKey(std::string(1, a)) == CaptionKey(std::string(1, b)), a == b || pair)
                << "'" << a << "' and '" << b << "'";
        }
    EXPECT_EQ(CaptionKey("Zoom"), CaptionKey("zOOM"));
}

TEST(CaptionKey, LettersThatAreNoCasePairStayApart) {
    const Pair different[] = {
        {"K\xC4\xB1ta", "Kita"},          // dotless ı is not i
        {"K\xC4\xB1ta", "KITA"},
        {"Ki\xC5\xBFs", "Kiss"},          // long ſ is not s
        {"\xE2\x84\xAA", "K"},            // the Kelvin sign is not K
        {"\xE2\x84\xAA", "k"},
        {"\xC4\xB0", "i"},                // dotted İ is not i
        {"\xC3\x9F", "SS"},               // ß is not SS
        {"\xCF\x82", "\xCE\xA3"},         // final ς is not Σ, whose lower case is σ
        {"\xC7\x85", "\xC7\x84"},         // title case ǅ is not Ǆ
        {"cafe", "caf\xC3\xA9"},          // an accent is not case
        {"Queue Console", "Queue Console "},  // whole caption only
        {"Queue", "Queue Console"},
        {"caf\xE9", "caf\xC3\xA9"},       // a stray Latin-1 byte is not é
        {"caf\xE9", "caf\xC9"},           // nor are two stray bytes one letter
        {"\xC3", "\xC3\x83"},             // a cut sequence matches nothing whole
        {"\xC3" "A", "\xC3" "B"},
    };
    for (const auto& c : different) EXPECT_NE(CaptionKey(c.a), CaptionKey(c.b)) << c.a << " / " << c.b;
    EXPECT_EQ(CaptionKey("caf\xE9"), CaptionKey("CAF\xE9"));  // stray bytes kept, letters folded
}

TEST(CaptionKey, KeysAreUpperCaseAndTheSameWhateverTheLocale) {
    for (const char* locale : {"C", "C.UTF-8", "tr_TR.UTF-8"}) {
        std::setlocale(LC_ALL, locale);
        EXPECT_EQ(CaptionKey("title=caf\xC3\xA9 i"), "TITLE=CAF\xC3\x89 I") << locale;
    }
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(CaptionKeyOf(U'\u0131'), U'\u0131');
    EXPECT_EQ(CaptionKeyOf(U'\u00FF'), U'\u0178');  // ÿ and Ÿ, far apart
    EXPECT_EQ(CaptionKeyOf(U'\u00DF'), U'\u00DF');
}

}  // namespace
