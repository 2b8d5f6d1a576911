// SplitCommandLine: words as a POSIX shell splits them, and nothing more;
// FindProgram: which file the first word names.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "platform/linux/command_line.h"
#include "platform/linux/program_lookup.h"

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

// Tolvane's own folder and two PATH folders, with files of one name in
// more than one of them.
class FindProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tolvane-lookup-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        for (const char* dir : {"/own", "/bin1", "/bin2", "/own/adir"}) mkdir((root_ + dir).c_str(), 0755);
        File("/own/tool", 0755);
        File("/bin1/tool", 0755);
        File("/bin1/onpath", 0755);
        File("/bin2/onpath", 0755);
        File("/own/plain", 0644);  // may not be executed
        File("/own/shadowed", 0644);
        File("/bin2/shadowed", 0755);
        File("/bin2/adir", 0755);
        File("/notadir", 0644);
    }
    void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

    void File(const std::string& name, mode_t mode) {
        std::ofstream(root_ + name) << "#!/bin/sh\n";
        chmod((root_ + name).c_str(), mode);
    }

    std::string root_;
};

TEST_F(FindProgramTest, OwnFolderFirstThenPath) {
    const std::string own = root_ + "/own";
    const std::string path = root_ + "/missing:" + root_ + "/notadir:" + root_ + "/bin1:" + root_ + "/bin2";
    const struct {
        const char* name;
        std::string found;
    } cases[] = {
        {"tool", own + "/tool"},                // beside Tolvane wins over PATH
        {"onpath", root_ + "/bin1/onpath"},     // PATH in its order
        {"shadowed", root_ + "/bin2/shadowed"}, // a file that may not run is passed over
        {"adir", root_ + "/bin2/adir"},         // and so is a directory
        {"sub/tool", "sub/tool"},               // a path is no name to look up
        {"/bin/sh", "/bin/sh"},
    };
    for (const auto& c : cases) EXPECT_EQ(FindProgram(c.name, own, path.c_str()), c.found) << c.name;
    EXPECT_EQ(FindProgram("sh", own, nullptr), "/bin/sh");  // no PATH at all
}

TEST_F(FindProgramTest, NotFoundNamesWhereItLooked) {
    const std::string own = root_ + "/own";
    const std::string path = root_ + "/missing:" + root_ + "/bin1";
    const struct {
        const char* name;
        int number;
        std::string message;
    } cases[] = {
        {"nowhere", kErrorFileNotFound, "nowhere not found in " + own + " or on PATH"},
        {"plain", kErrorPermissionDenied, own + "/plain: Permission denied"},
    };
    for (const auto& c : cases) {
        try {
            FindProgram(c.name, own, path.c_str());
            ADD_FAILURE() << "found: " << c.name;
        } catch (const HostError& error) {
            EXPECT_EQ(error.number, c.number) << c.name;
            EXPECT_EQ(error.description, c.message);
        }
    }
}

}  // namespace
