/*
 * Writes debug text to one shared output, which is stderr until the host sets another. A channel
 * copies the starting level when it is built, so a later change of the default reaches only
 * channels made afterwards, while a change of output affects existing channels at once. Text is
 * dropped when its level is above the channel's or when the output is null.
 */
#include "devices/CDebugKSV.h"

#include <cstdio>

namespace Corvane {
namespace Halvex {

namespace {
tDebugLevel s_defaultLevel = 0;
std::FILE* s_output = stderr;
} // namespace

CDebugKSV::CDebugKSV(tDebugSignature signature) : m_signature(signature), m_level(s_defaultLevel)
{}

void CDebugKSV::SetDefaultLevel(tDebugLevel level)
{
    s_defaultLevel = level;
}

bool CDebugKSV::DefaultChannelWrites(tDebugLevel level)
{
    return s_output && level <= s_defaultLevel;
}

void CDebugKSV::SetOutput(std::FILE* out)
{
    s_output = out;
}

void CDebugKSV::VDebugOut(tDebugLevel level, const char* format, va_list args) const
{
    if (level > m_level || !format || !s_output) return;
    std::vfprintf(s_output, format, args);
}

void CDebugKSV::DebugOut(tDebugLevel level, const char* text) const
{
    if (level > m_level || !text || !s_output) return;
    std::fputs(text, s_output);
}

void CDebugKSV::DebugOutErr(tDebugLevel level, tErrType error, const char* text) const
{
    if (level > m_level || !text || !s_output) return;
    std::fprintf(s_output, "[error 0x%08x] %s", unsigned(error), text);
}

// Checks no level itself: the header's templates compare it before they call.
void CDebugKSV::Print(const char* format, ...)
{
    if (!format || !s_output) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(s_output, format, args);
    va_end(args);
}

void CDebugKSV::PrintErrorCode(tErrType error)
{
    if (s_output) std::fprintf(s_output, "[error 0x%08x] ", unsigned(error));
}

} // namespace Halvex
} // namespace Corvane
