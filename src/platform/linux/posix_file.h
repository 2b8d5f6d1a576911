#pragma once
// Files for the text-file services: plain open(2)/read(2)/write(2), every
// descriptor close-on-exec so that no started program inherits one.
#include <memory>
#include <string>

#include "host/raw_file.h"

// A file to read is a settings file: see settings_trust.h for what is refused.
// A file to append to is the log, in the settings' folder: refused when
// others can change that folder, and when it is something that a write
// could wait on (a pipe, a socket, a terminal). A line cut short by a full
// disk is taken off again.
// Throws HostError naming the path: 53 when a file to read does not exist,
// 70 when access is refused, 61 when the disk is full, 75 otherwise.
std::unique_ptr<RawFile> OpenPosixFile(const std::string& path, OpenMode mode);
