/*
 * Formats a report into a 512-byte buffer, cutting off longer text, and writes it to stderr.
 */
#include "dslib/render/TextBgLog.h"

#include <cstdarg>
#include <cstdio>

namespace dslib {

void textBgLog(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::fputs(buffer, stderr);
}

} // namespace dslib
