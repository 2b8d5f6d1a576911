#pragma once
// The one case rule of the program: two captions (or a settings key and the
// start of a line) are the same, case ignored, when their keys are equal.
// Every platform and the tests' scripted desktop use it, so a caption that
// matches on one matches on all.
//
// A letter's key is its upper case where the lower case of that upper case
// is the letter again, else the letter itself: case pairs meet (é and É, σ
// and Σ, ǆ and Ǆ), while letters that are no case pair stay apart (the
// dotless ı is not i, the long ſ is not s, the final ς is not Σ, the title
// case ǅ is not Ǆ, the Kelvin sign is not K). So no key joins two captions
// that Windows tells apart, case ignored.
// Simple one-to-one mappings only (ß stays ß), the same whatever the user's
// locale. Bytes that are not well-formed UTF-8 stay as they are: they match
// only themselves.
#include <string>

char32_t CaptionKeyOf(char32_t letter);

// The key of a UTF-8 caption, itself UTF-8 (so it can key a hash table).
std::string CaptionKey(const std::string& caption);
