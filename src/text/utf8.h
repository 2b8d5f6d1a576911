#pragma once
// Strict UTF-8: the one decoder and encoder of the program, for captions,
// settings files and the Windows host's conversions.
#include <cstddef>
#include <string>

// Decodes the character at text[i] when the bytes there are well-formed
// UTF-8 (no overlong form, no surrogate, nothing beyond U+10FFFF): stores
// it in `c` and moves i past it. Otherwise returns false, i unchanged.
bool DecodeUtf8(const std::string& text, size_t& i, char32_t& c);

// Appends the UTF-8 form of `c` (a Unicode scalar value).
void AppendUtf8(std::string& out, char32_t c);

// Characters counted as CaptionKey (caption_key.h) keeps them: each
// well-formed character is one, and so is each byte that is no part of one.
size_t CharacterCount(const std::string& text);
// How many bytes the first `count` characters of `text` take (all of it
// when it has no more).
size_t LengthOfFirstCharacters(const std::string& text, size_t count);

// Whether `bytes` is well-formed UTF-8 and holds at least one character
// beyond ASCII: such text was almost surely meant as UTF-8, since text in a
// single-byte code page with letters beyond ASCII almost never is.
bool IsUtf8BeyondAscii(const std::string& bytes);
