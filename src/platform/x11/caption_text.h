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

typedef struct _XDisplay Display;

// A text property of another encoding than STRING or UTF8_STRING, such as
// COMPOUND_TEXT with its ISO 8859 and JIS character sets, converted by
// Xlib on `display`, whose atom `encoding` is. Xlib converts under the
// program's character type locale; for the call it is set to C.UTF-8
// (and put back after), so the result is the same whatever the user's
// locale is. Text that Xlib cannot convert is taken as Latin-1.
std::string TextPropertyToUtf8(Display* display, unsigned long encoding, const std::string& bytes);
