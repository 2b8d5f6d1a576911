#pragma once
// What a row of List1 shows of a text, on every platform: the text whole up
// to kRowCharacters characters, more than a row of the list can show;
// beyond that it is cut and ends with "…" to say so. The toolkits draw a
// row in one request, and one for a caption of a few hundred KiB is more
// than an X server takes. Only the row is cut: the caption is watched and
// logged whole.
#include <cstddef>
#include <string>

constexpr size_t kRowCharacters = 1024;  // with the mark, when cut

std::string RowText(const std::string& text);
