// Tolvane on Linux: Form1 on the X11 host.
#include <cstdio>
#include <memory>

#include "app/form1.h"
#include "platform/x11/x11_host.h"

int main() {
    // Without a usable display there is no box to show: say so on stderr.
    std::unique_ptr<X11Host> host;
    try {
        host = std::make_unique<X11Host>();
    } catch (const HostError& error) {
        std::fprintf(stderr, "Tolvane: %s\n", error.description.c_str());
        return 1;
    }
    Form1 form(*host);
    return host->Program().Run(form);
}
