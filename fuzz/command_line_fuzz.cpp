// Feeds arbitrary command lines to the Linux word splitter. Whatever it
// returns must come back unchanged when the words are quoted again and
// split once more; an unterminated quote is the only error it may raise.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "platform/linux/command_line.h"

namespace {
std::string Quote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    try {
        words = SplitCommandLine(line);
    } catch (const HostError&) {
        return 0;
    }
    std::string again;
    for (const std::string& word : words) again += (again.empty() ? "" : " ") + Quote(word);
    if (SplitCommandLine(again) != words) std::abort();
    return 0;
}
