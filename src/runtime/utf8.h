#pragma once
// Strict UTF-8, for the hosts that read text as UTF-8: the X11 captions and
// the Windows settings file.
#include <cstddef>
#include <string>

// Decodes the character at text[i] when the bytes there are well-formed
// UTF-8 (no overlong form, no surrogate, nothing beyond U+10FFFF): stores
// it in `c` and moves i past it. Otherwise returns false, i unchanged.
bool DecodeUtf8(const std::string& text, size_t& i, char32_t& c);
