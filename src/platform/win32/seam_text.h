#pragma once
// The one place where the Windows host converts text. Text crosses the seam
// as UTF-8; the wide ("W") functions take UTF-16, and what is stored in
// files outside the program (a settings file saved in the code page, the
// log) is in the system code page.
#include <string>

// Seam text to UTF-16. Bytes that are not UTF-8 become U+FFFD.
std::wstring SeamToWide(const std::string& text);
// UTF-16 to seam text.
std::string WideToSeam(const std::wstring& text);

// Bytes in the system code page (CP_ACP) to seam text.
std::string CodePageToSeam(const std::string& bytes);
// Seam text to bytes in the system code page; a character the code page
// lacks becomes its nearest look-alike or "?".
std::string SeamToCodePage(const std::string& text);
