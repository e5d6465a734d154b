/*
 * Reads the clock once and converts it into the caller's struct with the reentrant localtime_r.
 */
#include "app/RTC.h"

#include <cstring>

namespace RTC {

bool GetDateStruct(std::tm* date)
{
    if (!date) return false;
    std::memset(date, 0, sizeof *date);
    const std::time_t now = std::time(nullptr);
    return now != static_cast<std::time_t>(-1) && localtime_r(&now, date) != nullptr;
}

} // namespace RTC
