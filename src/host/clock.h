#pragma once
// The local time of day, for the log's stamps.

struct LocalTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime CurrentTime() = 0;
};
