/*
 * Builds the UTC day through gmtime_r, whose result sits in a local that threads don't share.
 */
#include "ServerClock.h"

#include <ctime>

std::string ServerClock::today() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &utc);
    return day;
}
