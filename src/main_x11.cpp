// Tolvane on Linux: Form1 on the X11 host.
#include <cstdio>

#include "app/form1.h"
#include "platform/x11/x11_host.h"

int main() {
    try {
        X11Host host;
        Form1 form(host);
        return host.Run(form);
    } catch (const HostError& error) {
        std::fprintf(stderr, "Tolvane: %s\n", error.description.c_str());
        return 1;
    }
}
