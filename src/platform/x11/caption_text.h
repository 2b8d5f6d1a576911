#pragma once
// Window captions as X11 stores them, and the case-blind comparison that
// the lookup needs. Independent of the user's locale: a caption is decoded
// and case-folded the same way whatever LANG says.
#include <string>

// The key under which two captions compare equal when they differ only in
// the case of their letters (non-ASCII letters too). Bytes that are not
// valid UTF-8 stay distinct from every letter and from one another.
std::u32string FoldCaption(const std::string& utf8);

// WM_NAME of type STRING is Latin-1.
std::string Latin1ToUtf8(const std::string& latin1);

// WM_NAME of type COMPOUND_TEXT: the Latin-1 and UTF-8 parts of it are
// decoded; bytes under any other character set are taken as Latin-1.
std::string CompoundTextToUtf8(const std::string& compoundText);
