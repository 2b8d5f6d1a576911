#include "host/host.h"

Host::~Host() = default;

void Host::ShowMessage(const std::string& prompt, int style, const std::string& title) {
    // Every box of this program is a failure box that the end of the program
    // follows, so a tick that falls due under it is dropped, not held.
    messageBoxOpen_ = true;
    ShowMessageBox(prompt, style, title.empty() ? "Tolvane" : title);
    messageBoxOpen_ = false;
}
