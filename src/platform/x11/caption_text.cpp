#include "platform/x11/caption_text.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <locale.h>
#include <wctype.h>

#include "runtime/utf8.h"

namespace {

// Invalid bytes become code points in the low-surrogate range, which valid
// UTF-8 never yields, so they match only themselves.
constexpr char32_t kInvalidByteBase = 0xDC00;

locale_t Utf8Locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

char32_t FoldCodePoint(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    if (locale_t locale = Utf8Locale())
        return static_cast<char32_t>(towlower_l(towupper_l(static_cast<wint_t>(c), locale), locale));
    // Without a UTF-8 locale at all, fold at least the Latin-1 letters.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character at text[i], i moved past it; a byte that does not begin a
// well-formed character stands for itself.
char32_t NextCodePoint(const std::string& text, size_t& i) {
    char32_t c;
    if (DecodeUtf8(text, i, c)) return c;
    return kInvalidByteBase + static_cast<unsigned char>(text[i++]);
}

}  // namespace

std::u32string FoldCaption(const std::string& utf8) {
    std::u32string folded;
    folded.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, i);
        folded += (c >= kInvalidByteBase && c <= kInvalidByteBase + 0xFF) ? c : FoldCodePoint(c);
    }
    return folded;
}

std::string Latin1ToUtf8(const std::string& latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (char c : latin1) AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

std::string TextPropertyToUtf8(Display* display, unsigned long encoding, const std::string& bytes) {
    // Xlib reads the locale by name from setlocale; a locale_t would not do.
    const char* current = setlocale(LC_CTYPE, nullptr);
    const std::string previous = current ? current : "C";
    const bool switched = setlocale(LC_CTYPE, "C.UTF-8") != nullptr;

    XTextProperty property;
    property.value = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    property.encoding = encoding;
    property.format = 8;
    property.nitems = bytes.size();
    char** list = nullptr;
    int count = 0;
    const int status = Xutf8TextPropertyToTextList(display, &property, &list, &count);
    if (switched) setlocale(LC_CTYPE, previous.c_str());

    // Characters without a match come out as Xlib's default character
    // (status > 0), which is still the best reading of the rest.
    if (status < Success || !list) return Latin1ToUtf8(bytes);
    std::string text;
    for (int i = 0; i < count; ++i) text += list[i];  // NUL-separated parts, joined
    XFreeStringList(list);
    return text;
}
