#include "devices/CDebugKSV.h"

#include <cstdio>

namespace Corvane {
namespace Halvex {

namespace {
tDebugLevel s_defaultLevel = 0;
}

CDebugKSV::CDebugKSV(tDebugSignature signature) : m_signature(signature), m_level(s_defaultLevel) {}

void CDebugKSV::SetDefaultLevel(tDebugLevel level) { s_defaultLevel = level; }

void CDebugKSV::VDebugOut(tDebugLevel level, const char* format, va_list args) const {
    if (level > m_level || !format) return;
    std::vfprintf(stderr, format, args);
}

void CDebugKSV::DebugOut(tDebugLevel level, const char* text) const {
    if (level > m_level || !text) return;
    std::fputs(text, stderr);
}

void CDebugKSV::DebugOutErr(tDebugLevel level, tErrType error, const char* text) const {
    if (level > m_level || !text) return;
    std::fprintf(stderr, "[error 0x%08x] %s", unsigned(error), text);
}

void CDebugKSV::Print(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void CDebugKSV::PrintErrorCode(tErrType error) { std::fprintf(stderr, "[error 0x%08x] ", unsigned(error)); }

} // namespace Halvex
} // namespace Corvane
