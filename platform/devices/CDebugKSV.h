#pragma once
// A debug output channel. Text at a level at or below the channel's level
// goes to the channels' output: standard error unless the host program names
// another (apphost writes it to a log file, and to the console only when
// asked). The channel starts at level 0 (the host program's --debug-level
// raises the starting level of every channel).

#include <cstdarg>
#include <cstdio>

#include "devices/HalvexTypes.h"

namespace Corvane {
namespace Halvex {

class CDebugKSV {
public:
    explicit CDebugKSV(tDebugSignature signature);

    void SetDebugLevel(tDebugLevel level) { m_level = level; }
    tDebugLevel GetDebugLevel() const { return m_level; }

    // Text written as it is (a '%' in it is printed, not interpreted).
    void DebugOut(tDebugLevel level, const char* text) const;
    void DebugOutErr(tDebugLevel level, tErrType error, const char* text) const;
    // printf-style text with at least one argument.
    template <typename A, typename... Rest>
    void DebugOut(tDebugLevel level, const char* format, A first, Rest... rest) const
    {
        if (level <= m_level) Print(format, first, rest...);
    }
    template <typename A, typename... Rest>
    void DebugOutErr(tDebugLevel level, tErrType error, const char* format, A first, Rest... rest) const
    {
        if (level <= m_level) {
            PrintErrorCode(error);
            Print(format, first, rest...);
        }
    }
    void VDebugOut(tDebugLevel level, const char* format, va_list args) const;

    // Whether a new channel would write text of this level anywhere.
    static bool DefaultChannelWrites(tDebugLevel level);
    // Host side: the level new channels start at.
    static void SetDefaultLevel(tDebugLevel level);
    // Host side: where every channel writes (not owned; null: nowhere).
    static void SetOutput(std::FILE* out);

private:
    static void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void PrintErrorCode(tErrType error);

    [[maybe_unused]] tDebugSignature m_signature;
    tDebugLevel m_level;
};

} // namespace Halvex
} // namespace Corvane
