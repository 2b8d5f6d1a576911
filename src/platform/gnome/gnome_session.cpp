/*
 * Turns environment values, passed in as strings, into a yes or no, a list of candidate folders
 * and a text for the user; it reads neither the environment nor the disk. One splitter serves both
 * colon lists, the desktop names and the data folders. The caller probes the folders, chooses the
 * state from what it finds and asks for that state's notice.
 */
#include "platform/gnome/gnome_session.h"

#include <sstream>

const char kGnomeExtensionUuid[] = "window-titles@tolvane";

namespace {

// Empty items are dropped: "a::b:" gives "a" and "b", and "" gives no items.
std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> items;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ':');)
        if (!item.empty()) items.push_back(item);
    return items;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

}  // namespace

// Compares whole items, case included: "ubuntu:GNOME" matches, "GNOME-Classic" alone does not.
bool NamesGnome(const std::string& currentDesktop) {
    for (const std::string& name : Split(currentDesktop))
        if (name == "GNOME") return true;
    return false;
}

std::vector<std::string> ExtensionFolders(const std::string& dataHome, const std::string& home,
                                          const std::string& dataDirs) {
    const std::string below = std::string("/gnome-shell/extensions/") + kGnomeExtensionUuid;
    std::vector<std::string> folders;
    // As the XDG rules say: a relative path counts as unset.
    if (IsAbsolute(dataHome)) folders.push_back(dataHome + below);
    else if (!home.empty()) folders.push_back(home + "/.local/share" + below);
    std::vector<std::string> dirs;
    for (const std::string& dir : Split(dataDirs))
        if (IsAbsolute(dir)) dirs.push_back(dir);
    // The defaults stand in only when no absolute folder is left: "share:/opt/share" gives just
    // /opt/share, while "share" alone gives both defaults.
    if (dirs.empty()) dirs = {"/usr/local/share", "/usr/share"};
    for (const std::string& dir : dirs) folders.push_back(dir + below);
    return folders;
}

std::string ExtensionNotice(ExtensionState state) {
    const std::string unseen =
        "On this GNOME desktop Tolvane sees native Wayland windows only through its GNOME Shell extension "
        "(" + std::string(kGnomeExtensionUuid) + "), and ";
    const std::string meanwhile =
        "Until it does, Tolvane starts no program whose window it cannot see on X11, since the window may be "
        "open as a native one.\n";
    switch (state) {
        case ExtensionState::NotInstalled:
            return unseen + "it is not installed.\n" +
                   "Run tolvane-setup, which installs and enables it, then log out and in once so that "
                   "GNOME Shell loads it.\n" + meanwhile;
        case ExtensionState::NotLoaded:
            return unseen + "it is installed but GNOME Shell has not loaded it.\n" +
                   "GNOME Shell reads new extensions when it starts: log out and in once. If it still does not "
                   "answer, run tolvane-setup, which enables it and says what stands in the way.\n" + meanwhile;
        // Leaves the switch for the empty return, which callers read as nothing to tell.
        case ExtensionState::Answers: break;
    }
    return "";
}
