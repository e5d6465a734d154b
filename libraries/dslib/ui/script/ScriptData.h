#pragma once
// A compiled script file, checked and turned into native commands and
// programs (ScriptCommand.h) that script players run.
//
// Byte layout, little-endian 32-bit words unless noted:
//   0   "GSCR"
//   4   version (u16, 1), reserved (u16, 0)
//   8   command count C, program count P, program entry count E,
//       event count V, string area size S
//   28  C commands of four words: opcode, then three argument words read by
//       the opcode's layout (scriptLayout): an integer as it stands, an
//       expression as a command index, a name as an offset into the string
//       area (a NUL-terminated byte string), a program or an event as an index
//   ..  P programs of two words: first entry, entry count
//   ..  E program entries: a command index, or 0xFFFFFFFF for a skipped entry
//   ..  V events: the event code (signed)
//   ..  S bytes of strings
// The file ends there. Every index and offset is checked, every program is
// non-empty and ends with a command of opcode 0; anything else refuses the
// whole file with one debug line. Expressions may still refer to each other
// in a cycle: the player bounds how deep it evaluates.

#include "dslib/ui/script/ScriptCommand.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace dslib {

class ScriptData {
public:
    static constexpr std::uint16_t VERSION = 1;
    static constexpr std::size_t HEADER_SIZE = 28;
    static constexpr std::size_t COMMAND_SIZE = 16;
    static constexpr std::uint32_t NO_COMMAND = 0xFFFFFFFFu;
    // Larger counts are refused before anything is allocated.
    static constexpr std::uint32_t MAX_COUNT = 1u << 20;

    // The checked data, or null (with one debug line) when the bytes are not
    // a valid script file. The commands live as long as the result.
    static std::unique_ptr<ScriptData> load(const void* data, std::size_t size);

    ScriptData(const ScriptData&) = delete;
    ScriptData& operator=(const ScriptData&) = delete;

    // Null for an index out of range.
    const ScriptProgram* program(unsigned index) const;
    unsigned programCount() const { return static_cast<unsigned>(m_programs.size()); }
    const ScriptCommand* command(unsigned index) const;
    unsigned commandCount() const { return static_cast<unsigned>(m_commands.size()); }

private:
    ScriptData() = default;

    std::vector<ScriptCommand> m_commands;
    std::vector<ScriptArguments> m_arguments;
    std::vector<const ScriptCommand*> m_entries;
    std::vector<ScriptProgram> m_programs;
    std::vector<ScriptEvent> m_events;
    std::vector<char> m_strings;
};

} // namespace dslib
