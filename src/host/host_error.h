#pragma once
// A failure raised by a host operation: a number and a description that
// says what failed and where. Log and Load_Settings catch it; anywhere else
// it reaches the runtime, which reports it and ends the program.
#include <stdexcept>
#include <string>

enum HostErrorNumber {
    kErrorOutOfMemory = 7,
    kErrorOverflow = 6,
    kErrorSubscriptOutOfRange = 9,
    kErrorFileNotFound = 53,
    kErrorBadFileNumber = 52,
    kErrorInputPastEnd = 62,
    kErrorDiskFull = 61,
    kErrorPermissionDenied = 70,
    kErrorPathAccess = 75,
    kErrorDeviceIo = 57,
    kErrorInternal = 51,  // an exception that is no HostError, a setup call that failed
    kErrorCannotStart = 429,
    kErrorDisplay = 480,
};

struct HostError : std::runtime_error {
    HostError(int number, const std::string& description)
        : std::runtime_error(description), number(number), description(description) {}
    int number;
    std::string description;
};

// The 16-bit limits of the program's counters.
HostError OverflowError(const std::string& what);
HostError SubscriptOutOfRange(long index, long lower, long upper);
