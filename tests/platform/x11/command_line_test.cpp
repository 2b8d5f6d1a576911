// SplitCommandLine: words as a POSIX shell splits them, and nothing more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_error.h"
#include "platform/x11/command_line.h"

namespace {

using Words = std::vector<std::string>;

struct SplitCase {
    const char* line;
    Words words;
};

const SplitCase kSplitCases[] = {
    {"prog", {"prog"}},
    {"  prog   a  b ", {"prog", "a", "b"}},                 // runs of blanks, both ends
    {"prog\ta\nb", {"prog", "a", "b"}},                     // tab and newline separate too
    {"", {}},
    {" \t\n ", {}},
    // Single quotes: everything literal, backslashes included.
    {"prog 'a  b' c", {"prog", "a  b", "c"}},
    {"'a\\b' '\"'", {"a\\b", "\""}},
    {"'it''s'", {"its"}},                                   // quotes join into one word
    {"prog ''", {"prog", ""}},                              // an empty word is a word
    // Double quotes: only \\ \" \$ \` and \newline are escapes.
    {"prog \"a  b\"", {"prog", "a  b"}},
    {"\"a\\\"b\" \"a\\\\b\" \"a\\$b\" \"a\\`b\"", {"a\"b", "a\\b", "a$b", "a`b"}},
    {"\"a\\nb\" \"C:\\Tools\"", {"a\\nb", "C:\\Tools"}},     // other backslashes stay
    {"\"a\\\nb\"", {"ab"}},                                 // continued line inside quotes
    {"prog \"\"", {"prog", ""}},
    {"\"'\"", {"'"}},
    {"a\"b c\"d'e f'g", {"ab cde fg"}},
    // Backslash outside quotes.
    {"a\\ b", {"a b"}},
    {"a\\\\b \\'x\\\"", {"a\\b", "'x\""}},
    {"a\\\nb", {"ab"}},                                     // continued line
    {"trailing\\", {"trailing\\"}},                         // nothing left to escape
    {"C:\\Tools\\clock.exe /x", {"C:Toolsclock.exe", "/x"}},
    // No expansion, no operators, no comments: all of it stays as written.
    {"$HOME ~ *.txt `id` $(id) a;b a|b >f &", {"$HOME", "~", "*.txt", "`id`", "$(id)", "a;b", "a|b", ">f", "&"}},
    {"# not a comment", {"#", "not", "a", "comment"}},
    {"\"$HOME\" '$HOME'", {"$HOME", "$HOME"}},
    // Bytes above ASCII pass through untouched.
    {"caf\xC3\xA9 'na\xC3\xAFve x'", {"caf\xC3\xA9", "na\xC3\xAFve x"}},
};

TEST(SplitCommandLine, SplitsLikeAShellWithoutExpansion) {
    for (const SplitCase& c : kSplitCases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << "line: " << c.line;
}

TEST(SplitCommandLine, UnterminatedQuoteIsAnError) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"prog 'a b", "unterminated single quote"},
        {"prog \"a b", "unterminated double quote"},
        {"\"a\\\"", "unterminated double quote"},   // the escaped quote does not close
        {"'", "unterminated single quote"},
        {"\"it's", "unterminated double quote"},    // a ' inside "" is no quote
    };
    for (const auto& c : cases) {
        try {
            SplitCommandLine(c.line);
            ADD_FAILURE() << "no error for: " << c.line;
        } catch (const HostError& error) {
            EXPECT_EQ(error.description, c.message) << c.line;
        }
    }
}

}  // namespace
