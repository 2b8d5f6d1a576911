#pragma once
// Windows error codes as host errors: the code mapped to one of the
// program's error numbers, and the system's own text for it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "host/host_error.h"

// The system's text for `code`, without the trailing line end;
// "system error <code>" when there is none.
std::string SystemErrorText(DWORD code);

// The error number for a failed file operation: not found, access,
// permission, disk full; `otherwise` for everything else.
int FileErrorNumber(DWORD code, int otherwise);

// HostError(number, what + ": " + the system's text).
HostError SystemError(int number, const std::string& what, DWORD code);
