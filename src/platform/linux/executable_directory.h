#pragma once
// The directory of the running executable, from /proc/self/exe: where
// Tolvane keeps its files, and where it looks for a program first.
#include <string>

// Throws HostError when /proc/self/exe cannot be read.
std::string ExecutableDirectory();
