#include "platform/fltk/fltk_text.h"

std::string FltkLiteral(const std::string& text, FltkPlace place) {
    switch (place) {
        case FltkPlace::Label: {
            std::string literal;
            literal.reserve(text.size());
            for (char c : text) {
                if (c == '@') literal += '@';
                literal += c;
            }
            return literal;
        }
        case FltkPlace::Row:
            // Before a text that begins with "@", FLTK would measure the
            // rest without that "@" ("@.@x" measures as "x"); "@@" is a
            // literal "@" to both its drawing and its measuring.
            return (text.compare(0, 1, "@") == 0 ? "@" : "@.") + text;
        case FltkPlace::WindowCaption: break;
    }
    return text;
}
