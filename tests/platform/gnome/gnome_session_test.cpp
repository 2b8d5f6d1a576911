// What Tolvane makes of a GNOME session's environment, and what it says
// while its extension does not answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gnome/gnome_session.h"

namespace {

// Checks the session helpers with values passed as arguments, so the tests need no GNOME session
// and do not touch the real environment. They cover whether a desktop list names GNOME, which
// folders are searched for the extension and in what order, and the notice for each state of the
// extension.
TEST(GnomeSession, NamesGnomeInTheCurrentDesktopList) {
    for (const char* yes : {"GNOME", "ubuntu:GNOME", "GNOME-Classic:GNOME", "pop:GNOME:"})
        EXPECT_TRUE(NamesGnome(yes)) << yes;
    // Entries between colons are compared whole and with case, so "GNOME-Flashback" and "GNOMEish"
    // do not count, while "GNOME-Classic:GNOME" passes by its second entry.
    for (const char* no : {"", "KDE", "GNOME-Flashback", "gnome", "XFCE:GNOMEish", "Unity"})
        EXPECT_FALSE(NamesGnome(no)) << no;
}

TEST(GnomeSession, FindsTheExtensionWhereGnomeShellLoadsIt) {
    const std::string u = std::string("/gnome-shell/extensions/") + kGnomeExtensionUuid;
    // The user's folder comes first, from dataHome or else from home, and is left out when both
    // are empty. The standard system folders are used when dataDirs is empty.
    struct {
        const char *dataHome, *home, *dataDirs;
        std::vector<std::string> folders;
    } const kCases[] = {
        {"", "/home/ann", "", {"/home/ann/.local/share" + u, "/usr/local/share" + u, "/usr/share" + u}},
        {"/data/ann", "/home/ann", "/opt/share:/usr/share",
         {"/data/ann" + u, "/opt/share" + u, "/usr/share" + u}},
        // Relative entries count as unset, as the XDG rules say.
        {"rel", "/home/ann", "rel:/usr/share", {"/home/ann/.local/share" + u, "/usr/share" + u}},
        {"", "", "", {"/usr/local/share" + u, "/usr/share" + u}},
    };
    for (const auto& c : kCases) EXPECT_EQ(ExtensionFolders(c.dataHome, c.home, c.dataDirs), c.folders) << c.dataHome;
}

TEST(GnomeSession, TheNoticeSaysWhatToDo) {
    // An extension that answers needs no notice, so the text is empty.
    EXPECT_EQ(ExtensionNotice(ExtensionState::Answers), "");
    const std::string missing = ExtensionNotice(ExtensionState::NotInstalled);
    const std::string notLoaded = ExtensionNotice(ExtensionState::NotLoaded);
    for (const std::string& notice : {missing, notLoaded}) {
        EXPECT_NE(notice.find("GNOME"), std::string::npos) << notice;
        EXPECT_NE(notice.find(kGnomeExtensionUuid), std::string::npos) << notice;
        EXPECT_NE(notice.find("log out and in once"), std::string::npos) << notice;
        EXPECT_EQ(notice.back(), '\n');
    }
    EXPECT_NE(missing.find("not installed"), std::string::npos) << missing;
    EXPECT_NE(missing.find("Run tolvane-setup"), std::string::npos) << missing;
    EXPECT_NE(notLoaded.find("installed but GNOME Shell has not loaded it"), std::string::npos) << notLoaded;
}

}  // namespace
