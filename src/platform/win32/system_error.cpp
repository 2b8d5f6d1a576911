/*
 * Turns a Windows error code into a HostError whose message ends in the system's own wording.
 * SystemError gets that wording from SystemErrorText, which fetches the message, passes it through
 * FillInserts and trims it. FileErrorNumber is separate: it only picks a number, which a caller
 * can hand to SystemError. No function here calls GetLastError, so the caller must save the code
 * before another call changes it.
 */
#include "platform/win32/system_error.h"

#include <cwctype>

#include "platform/win32/seam_text.h"

std::wstring FillInserts(const std::wstring& text, const std::wstring& insert) {
    std::wstring filled;
    size_t i = 0;
    while (i < text.size()) {
        const bool isInsert = text[i] == L'%' && i + 1 < text.size() && text[i + 1] >= L'1' && text[i + 1] <= L'9';
        if (!isInsert) {
            filled += text[i++];
            continue;
        }
        size_t end = i + 2;
        if (end < text.size() && std::iswdigit(text[end])) ++end;
        // Tested before a !format! moves `end`: "%1!s!" still counts as the first insert, while
        // "%12" has end == i + 3 and is dropped whole.
        const bool first = end == i + 2 && text[i + 1] == L'1';
        if (end < text.size() && text[end] == L'!') {
            const size_t close = text.find(L'!', end + 1);
            // Without a closing '!', `end` stays put and the '!' is copied as ordinary text.
            if (close != std::wstring::npos) end = close + 1;
        }
        // The scan goes on in `text`, not in `filled`, so a "%1" inside a file name is never
        // expanded.
        if (first) filled += insert;
        i = end;
    }
    return filled;
}

std::string SystemErrorText(DWORD code, const std::string& insert) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide;
    if (length != 0 && text != nullptr) wide.assign(text, length);
    // The system allocated this buffer; `wide` already holds a copy.
    if (text != nullptr) LocalFree(text);
    wide = FillInserts(wide, SeamToWide(insert));
    // Trimming after the fill lets a text left with only blanks reach the fallback below.
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' '))
        wide.pop_back();
    if (wide.empty()) return "system error " + std::to_string(code);
    return WideToSeam(wide);
}

// Access denied counts as a path error here, while sharing and lock conflicts give permission
// denied.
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

HostError SystemError(int number, const std::string& what, DWORD code, const std::string& insert) {
    return HostError(number, what + ": " + SystemErrorText(code, insert));
}
