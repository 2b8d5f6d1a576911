#pragma once
// Which file the first word of a command line starts, as on Windows: a
// program beside Tolvane comes before one of the same name on PATH.
#include <string>

// A word with a slash is a path and stays as it is. A bare name is looked
// for in `ownDirectory` first, then in each directory of `searchPath`
// (PATH; an empty entry is the current directory, and no PATH at all is
// /bin:/usr/bin); the first regular file there that may be executed is
// the one. Directories that cannot be read are passed over.
// Throws HostError: "<name> not found in <ownDirectory> or on PATH", or,
// when the only files of that name may not be executed, "<path>:
// Permission denied".
std::string FindProgram(const std::string& name, const std::string& ownDirectory, const char* searchPath);
