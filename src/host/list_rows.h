#pragma once
// List1's rows, one per watched caption: the only part of Form1 that the
// program's steps change. Row numbers are 0-based.
#include <cstdint>
#include <string>

class ListRows {
public:
    virtual ~ListRows() = default;
    virtual void ClearRows() = 0;
    virtual void AppendRow(const std::string& text) = 0;
    // Throws HostError (subscript out of range) for a row that is not there.
    virtual void SetRowText(int16_t row, const std::string& text) = 0;
    // Repaints the list at once.
    virtual void Redraw() = 0;
};
