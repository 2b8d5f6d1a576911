#pragma once
// What Tolvane needs to know of a GNOME session, as pure functions of the
// environment's values: whether it is one, where its extension would be
// installed, and what to tell the user while the extension does not answer.
#include <string>
#include <vector>

// Tolvane's GNOME Shell extension (packaging/gnome-shell/).
extern const char kGnomeExtensionUuid[];

// Whether XDG_CURRENT_DESKTOP (a list separated by colons, such as
// "ubuntu:GNOME") names GNOME.
bool NamesGnome(const std::string& currentDesktop);

// The folders that GNOME Shell loads the extension from, the user's first:
// <data home>/gnome-shell/extensions/<uuid>, then the same under each
// data folder. The arguments are the values of XDG_DATA_HOME, HOME and
// XDG_DATA_DIRS ("" when unset), with the XDG defaults for unset ones.
std::vector<std::string> ExtensionFolders(const std::string& dataHome, const std::string& home,
                                          const std::string& dataDirs);

// Whether the extension is on the desktop, and whether it answers.
enum class ExtensionState { Answers, NotInstalled, NotLoaded };

// The notice for a state ("" when it answers). Lines end with LF.
std::string ExtensionNotice(ExtensionState state);
