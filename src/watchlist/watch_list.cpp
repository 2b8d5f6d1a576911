#include "watchlist/watch_list.h"

#include <new>

#include "host/host_error.h"

namespace {
template <typename Step>
void WithMemory(Step step) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        throw HostError(kErrorOutOfMemory, "Out of memory: the watch list cannot grow");
    }
}
}  // namespace

void WatchList::Reset() {
    WithMemory([this] {
        slots_.clear();
        slots_.resize(kFirstUpperBound);
    });
}

void WatchList::Grow() {
    const size_t size = slots_.size() + kGrowth;
    WithMemory([this, size] { slots_.resize(size); });
}

int32_t WatchList::UpperBound() const {
    if (slots_.empty()) throw SubscriptOutOfRange(0, 1, 0);
    return static_cast<int32_t>(slots_.size());
}

void WatchList::Check(int32_t index) const {
    if (index < 1 || static_cast<size_t>(index) > slots_.size())
        throw SubscriptOutOfRange(index, 1, static_cast<long>(slots_.size()));
}

WatchEntry& WatchList::operator()(int32_t index) {
    Check(index);
    return slots_[index - 1];
}

const WatchEntry& WatchList::operator()(int32_t index) const {
    Check(index);
    return slots_[index - 1];
}
