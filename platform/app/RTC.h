#pragma once
// The device clock's calendar date and local time.

#include <ctime>

namespace RTC {

// Fills date with the local date and time (struct tm fields: month from 0,
// years since 1900). Answers false, leaving date zeroed, when the clock
// cannot be read.
bool GetDateStruct(std::tm* date);

} // namespace RTC
