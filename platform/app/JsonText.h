#pragma once
// Writes JSON text for log lines.

#include <string>

namespace platform {

// s as a quoted JSON string. Bytes that are not valid UTF-8 are written as
// U+FFFD so that every line stays valid JSON.
std::string JsonString(const std::string& s);

} // namespace platform
