#include "platform/x11/caption_text.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <locale.h>

#include "text/utf8.h"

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

std::vector<std::string> WmNameReadings(Display* display, unsigned long type, unsigned long utf8String,
                                        const std::string& bytes) {
    if (type == XA_STRING) {
        if (IsUtf8BeyondAscii(bytes)) return {Latin1ToUtf8(bytes), bytes};
        return {Latin1ToUtf8(bytes)};
    }
    if (type == utf8String) return {bytes};
    return {TextPropertyToUtf8(display, type, bytes)};
}
