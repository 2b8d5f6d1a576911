#pragma once
// The one place where the Windows host converts between the 8-bit text that
// crosses the seam and the UTF-16 of the wide ("W") functions.
#include <string>

// Seam text to UTF-16. Bytes that do not convert become U+FFFD.
std::wstring SeamToWide(const std::string& text);
// UTF-16 to seam text.
std::string WideToSeam(const std::wstring& text);
