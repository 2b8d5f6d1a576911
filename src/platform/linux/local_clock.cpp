#include "platform/linux/local_clock.h"

#include <time.h>

LocalTime LocalClock::CurrentTime() {
    const time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    LocalTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    return t;
}
