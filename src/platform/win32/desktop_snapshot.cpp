#include "platform/win32/desktop_snapshot.h"

#include <vector>

namespace {

constexpr int kUnits = 0x10000;

// Maps every unit in [first, last) through LCMapStringEx with `flags`. A
// call that does not keep each unit in its place leaves the range as it is.
void MapRange(std::vector<wchar_t>& units, int first, int last, DWORD flags) {
    std::vector<wchar_t> source(units.begin() + first, units.begin() + last);
    const int count = last - first;
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, flags, source.data(), count, &units[first], count, nullptr, nullptr,
                      0) != count)
        std::copy(source.begin(), source.end(), units.begin() + first);
}

// Every unit mapped with `flags`; surrogates (halves of one character) stay.
std::vector<wchar_t> MapAll(DWORD flags) {
    std::vector<wchar_t> units(kUnits);
    for (int unit = 0; unit < kUnits; ++unit) units[unit] = static_cast<wchar_t>(unit);
    MapRange(units, 1, 0xD800, flags);
    MapRange(units, 0xE000, kUnits, flags);
    return units;
}

// The key of each unit (see CaptionKey), made once.
const std::vector<wchar_t>& KeyTable() {
    static const std::vector<wchar_t> table = [] {
        std::vector<wchar_t> key = MapAll(LCMAP_UPPERCASE);
        const std::vector<wchar_t> lower = MapAll(LCMAP_LOWERCASE);
        for (int unit = 0; unit < kUnits; ++unit)
            if (lower[key[unit]] != lower[unit]) key[unit] = static_cast<wchar_t>(unit);
        return key;
    }();
    return table;
}

}  // namespace

std::wstring CaptionKey(const std::wstring& caption) {
    const std::vector<wchar_t>& table = KeyTable();
    std::wstring key(caption);
    for (wchar_t& unit : key) unit = table[static_cast<unsigned short>(unit)];
    return key;
}

void DesktopSnapshot::Take() {
    byCaption_.clear();
    windowCount_ = 0;
    // EnumWindows goes from the top of the z-order down, as FindWindowW does.
    EnumWindows(OnWindow, reinterpret_cast<LPARAM>(this));
}

HWND DesktopSnapshot::Find(const std::wstring& title) const {
    const auto found = byCaption_.find(CaptionKey(title));
    return found == byCaption_.end() ? nullptr : found->second;
}

BOOL CALLBACK DesktopSnapshot::OnWindow(HWND window, LPARAM snapshot) {
    reinterpret_cast<DesktopSnapshot*>(snapshot)->Add(window);
    return TRUE;
}

void DesktopSnapshot::Add(HWND window) {
    ++windowCount_;
    // The caption the system keeps, as FindWindowW compares it; unlike
    // GetWindowTextW it sends the window no message, so a hung program
    // cannot hold us up. A caption that fills the buffer may be longer.
    if (caption_.size() < 256) caption_.resize(256);
    int length;
    while ((length = InternalGetWindowText(window, &caption_[0], static_cast<int>(caption_.size()))) >=
           static_cast<int>(caption_.size()) - 1)
        caption_.resize(caption_.size() * 2);
    byCaption_.emplace(CaptionKey(caption_.substr(0, static_cast<std::size_t>(length < 0 ? 0 : length))), window);
}
