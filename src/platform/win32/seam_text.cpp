/*
 * Converts between UTF-8, UTF-16 and the system code page. UTF-16 is the middle step between the
 * other two, which ASCII text skips by being returned unchanged.
 */
#include "platform/win32/seam_text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>


namespace {

// The encoding of seam text.
constexpr UINT kSeamCodePage = CP_UTF8;

std::wstring ToWide(UINT codePage, const std::string& bytes) {
    // The Windows call rejects a length of zero, so empty text returns early.
    if (bytes.empty()) return std::wstring();
    const int size = static_cast<int>(bytes.size());
    // The first call only measures, the second fills: the two UTF-8 bytes of U+00E9 give a length
    // of 1. A failed call gives 0 and so an empty result.
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (length > 0) MultiByteToWideChar(codePage, 0, bytes.data(), size, &wide[0], length);
    return wide;
}

std::string FromWide(UINT codePage, const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    if (length > 0) WideCharToMultiByte(codePage, 0, text.data(), size, &bytes[0], length, nullptr, nullptr);
    return bytes;
}

bool IsAscii(const std::string& bytes) {
    // Unsigned, because as a signed char a byte from 0x80 up would be negative and pass for ASCII.
    for (unsigned char c : bytes)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

std::wstring SeamToWide(const std::string& text) { return ToWide(kSeamCodePage, text); }

std::string WideToSeam(const std::wstring& text) { return FromWide(kSeamCodePage, text); }

std::string CodePageToSeam(const std::string& bytes) {
    // ASCII reads the same in every code page Windows has for CP_ACP.
    if (IsAscii(bytes)) return bytes;
    return WideToSeam(ToWide(CP_ACP, bytes));
}

std::string SeamToCodePage(const std::string& text) {
    if (IsAscii(text)) return text;
    return FromWide(CP_ACP, SeamToWide(text));
}
