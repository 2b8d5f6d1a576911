#include "platform/win32/system_error.h"

std::string SystemErrorText(DWORD code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result;
    if (length != 0 && text != nullptr) result.assign(text, length);
    if (text != nullptr) LocalFree(text);
    while (!result.empty() && (result.back() == '\r' || result.back() == '\n' || result.back() == ' '))
        result.pop_back();
    if (result.empty()) result = "system error " + std::to_string(code);
    return result;
}

int FileErrorNumber(DWORD code, int otherwise) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return kErrorFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:  // also a directory where a file should be
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return kErrorPathAccess;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return kErrorPermissionDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return kErrorDiskFull;
    default:
        return otherwise;
    }
}

HostError SystemError(int number, const std::string& what, DWORD code) {
    return HostError(number, what + ": " + SystemErrorText(code));
}
