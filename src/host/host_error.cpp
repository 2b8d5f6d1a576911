/*
 * Builds the overflow and subscript errors for the caller to throw, pairing each number with its
 * text.
 */
#include "host/host_error.h"

HostError OverflowError(const std::string& what) {
    return HostError(kErrorOverflow, "Overflow: " + what);
}

HostError SubscriptOutOfRange(long index, long lower, long upper) {
    // An upper bound below the lower means an empty range; otherwise the text reads like "index 11
    // outside 1 to 10".
    std::string bounds = upper < lower ? "no bounds"
                                       : std::to_string(lower) + " to " + std::to_string(upper);
    return HostError(kErrorSubscriptOutOfRange, "Subscript out of range: index " +
                                                    std::to_string(index) + " outside " + bounds);
}
