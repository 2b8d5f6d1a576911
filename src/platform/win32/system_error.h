#pragma once
// Windows error codes as host errors: the code mapped to one of the
// program's error numbers, and the system's own text for it.
#include "platform/win32/windows_api.h"

#include <string>

#include "host/host_error.h"

// The system's texts may hold inserts ("Bad EXE format for %1."), which
// FORMAT_MESSAGE_IGNORE_INSERTS leaves as they stand: %1 becomes `insert`,
// any other insert (%2 to %99, with its !format! if any) is dropped.
std::wstring FillInserts(const std::wstring& text, const std::wstring& insert);

// The system's text for `code`, without the trailing line end, with
// `insert` (the file or program it is about) in place of its "%1" and
// without any other insert; "system error <code>" when there is none.
std::string SystemErrorText(DWORD code, const std::string& insert = std::string());

// The error number for a failed file operation: not found, access,
// permission, disk full; `otherwise` for everything else.
int FileErrorNumber(DWORD code, int otherwise);

// HostError(number, what + ": " + the system's text).
HostError SystemError(int number, const std::string& what, DWORD code, const std::string& insert = std::string());
