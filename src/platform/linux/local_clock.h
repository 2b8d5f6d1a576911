#pragma once
// The local time on Linux.
#include "host/clock.h"

class LocalClock : public Clock {
public:
    LocalTime CurrentTime() override;
};
