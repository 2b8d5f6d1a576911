#pragma once
// Starting the programs of the watch list on Linux.
#include <string>

// Splits `commandLine` into words (command_line.h) and starts the first
// word, looked up beside Tolvane's executable and then on PATH
// (program_lookup.h), as a new process in a session of its own: no
// controlling terminal, default signal handling, nothing blocked, stdin
// from /dev/null, stdout and stderr shared with Tolvane, and no other open
// descriptor of Tolvane. Returns its process id without waiting for it.
// Throws HostError naming the command line when it cannot be started.
int StartCommandLine(const std::string& commandLine);

// The event loop reaps it (child_exits.h); started_child.h follows it
// with what it starts.
