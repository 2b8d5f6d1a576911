#pragma once
// WatchEntry and Entries: the watched programs, one per title line of the
// settings file, in a 1-based array whose upper bound grows in steps of five.
// Every indexed access is checked against the bounds.
#include <cstdint>
#include <string>
#include <vector>

struct WatchEntry {
    int16_t InUse = 0;    // -1 when filled from a title line, 0 in a spare slot
    std::string Title;    // the whole caption to look for; also the row's text
    std::string Program;  // the command line that starts it; may be empty
};

class WatchList {
public:
    static constexpr int32_t kFirstUpperBound = 10;
    static constexpr int32_t kGrowth = 5;

    // Bounds 1 to 10, all slots spare; whatever it held is discarded.
    void Reset();
    // Bounds 1 to UpperBound() + 5; entries survive, the new slots are spare.
    void Grow();
    bool HasBounds() const { return !slots_.empty(); }
    // The upper bound; a subscript error before the first Reset.
    int32_t UpperBound() const;

    WatchEntry& operator()(int32_t index);
    const WatchEntry& operator()(int32_t index) const;

private:
    void Check(int32_t index) const;
    std::vector<WatchEntry> slots_;  // slot i lives at slots_[i - 1]
};
