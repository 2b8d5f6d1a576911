// Tolvane on Linux: Form1 on the Linux platform (FLTK on X11, with the
// Wayland lists), run by the program's runtime.
#include <cstdio>
#include <memory>

#include "app/form1.h"
#include "platform/linux/linux_platform.h"

int main() {
    // Without a usable display there is no box to show: say so on stderr.
    std::unique_ptr<LinuxPlatform> platform;
    try {
        platform = std::make_unique<LinuxPlatform>();
    } catch (const HostError& error) {
        std::fprintf(stderr, "Tolvane: %s\n", error.description.c_str());
        return 1;
    }
    // Linux text files end a line at a LF alone too.
    Runtime program(platform->Roles(), LoneLineFeed::EndsLine);
    Form1 form(program);
    return program.Run(form);
}
