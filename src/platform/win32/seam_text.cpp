#include "platform/win32/seam_text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {
// The encoding of seam text.
constexpr UINT kSeamCodePage = CP_ACP;
}  // namespace

std::wstring SeamToWide(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(kSeamCodePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (length > 0) MultiByteToWideChar(kSeamCodePage, 0, text.data(), size, &wide[0], length);
    return wide;
}

std::string WideToSeam(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(kSeamCodePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    if (length > 0) WideCharToMultiByte(kSeamCodePage, 0, text.data(), size, &bytes[0], length, nullptr, nullptr);
    return bytes;
}
