#pragma once
// Debug reports of the text and background code go through the engine's
// debug print; one place so that the format checking applies everywhere.

namespace dslib {

void textBgLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace dslib
