#include "platform/linux/say.h"

#include <cstdio>

void Say(const std::string& line) {
    std::fprintf(stderr, "Tolvane: %s%s", line.c_str(), !line.empty() && line.back() == '\n' ? "" : "\n");
    std::fflush(stderr);
}
