#include "platform/linux/command_line.h"

#include "host/host_error.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool EscapableInDoubleQuotes(char c) {
    return c == '\\' || c == '"' || c == '$' || c == '`' || c == '\n';
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;  // a word has begun, even if it is still empty ("")
    const size_t n = commandLine.size();

    for (size_t i = 0; i < n; ++i) {
        const char c = commandLine[i];
        if (IsBlank(c)) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\\') {
            if (i + 1 == n) {
                word += '\\';
                inWord = true;
            } else if (commandLine[i + 1] == '\n') {
                ++i;  // a continued line: neither character is kept
            } else {
                word += commandLine[++i];
                inWord = true;
            }
        } else if (c == '\'') {
            const size_t end = commandLine.find('\'', i + 1);
            if (end == std::string::npos)
                throw HostError(kErrorCannotStart, "unterminated single quote");
            word.append(commandLine, i + 1, end - i - 1);
            i = end;
            inWord = true;
        } else if (c == '"') {
            size_t j = i + 1;
            for (; j < n && commandLine[j] != '"'; ++j) {
                if (commandLine[j] == '\\' && j + 1 < n && EscapableInDoubleQuotes(commandLine[j + 1])) {
                    if (commandLine[j + 1] != '\n') word += commandLine[j + 1];
                    ++j;
                } else {
                    word += commandLine[j];
                }
            }
            if (j == n) throw HostError(kErrorCannotStart, "unterminated double quote");
            i = j;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}
