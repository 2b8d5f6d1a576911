#pragma once
// The folders that decide what a path opens: whoever can change one of
// them can make the path lead elsewhere.
#include <string>
#include <vector>

// The folder that holds each symlink met in following `path` (in its folder
// part too), then the folder that holds the file itself, or would hold it
// when it does not exist yet; each once, in the order met. Folders passed
// through on the way that hold no link are not among them.
std::vector<std::string> LinkFolders(const std::string& path);
