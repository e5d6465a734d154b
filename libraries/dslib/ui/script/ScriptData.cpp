/*
 * Turns the bytes of a compiled script into linked commands, arguments, programs and events, or
 * refuses the whole file. load first proves that the header's counts match the file size exactly,
 * then sizes all tables, and only then fills them and replaces each index with a pointer.
 * scriptLayout tells it how to read the three argument words of a command. Commands are filled
 * before entries and entries before programs, because the check of a program's last command reads
 * both.
 */
#include "dslib/ui/script/ScriptData.h"

#include "dslib/data/DataLog.h"
#include "dslib/ui/script/ScriptPlayer.h"

#include <cstring>

namespace dslib {

namespace {

using A = ScriptArg;

std::uint32_t word(const std::uint8_t* p)
{
    // Built byte by byte, lowest first, so neither the alignment of p nor the host's byte order
    // matters. The bytes 01 02 00 00 give 513.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

ScriptLayout scriptLayout(std::uint32_t opcode)
{
    switch (opcode) {
    // The middle word is the operator, which load checks against the known range.
    case OP_IF:
    case OP_CONDITION: return {{A::Expr, A::Int, A::Expr}};
    case OP_PRINT:
    case OP_GET_LOCAL:
    case OP_GET_GLOBAL: return {{A::Name, A::None, A::None}};
    case OP_SET_LOCAL:
    case OP_ADD_LOCAL:
    case OP_SET_GLOBAL:
    case OP_ADD_GLOBAL: return {{A::Name, A::Expr, A::None}};
    case OP_WAIT: return {{A::Expr, A::None, A::None}};
    case OP_CALL:
    case OP_LOAD: return {{A::Program, A::None, A::None}};
    case OP_SEND_EVENT: return {{A::Event, A::None, A::None}};
    case OP_SET_TIMER: return {{A::Int, A::Int, A::None}};
    case OP_RANDOM:
    case OP_VALUE:
    case OP_JUMP_RELATIVE:
    case OP_KEYS_HELD:
    case OP_KEYS_PRESSED:
    case OP_KEY_OR_TOUCH:
    case OP_TIMER_EXPIRED:
    case OP_DELETE_TIMER:
    case OP_SET_X:
    case OP_SET_Y:
    case OP_SET_ANIMATION:
    case OP_SET_FLIP_X:
    case OP_SET_FLIP_Y:
    case OP_SET_ROTATION_X:
    case OP_SET_ROTATION_Y:
    case OP_SET_ROTATION_Z: return {{A::Int, A::None, A::None}};
    case OP_END:
    case OP_ELSE:
    case OP_RESTART:
    case OP_PUSH_COUNTER:
    case OP_POP_COUNTER:
    case OP_JUMP_SAVED:
    case OP_NOP_21:
    case OP_NOP_22:
    case OP_NOP_23:
    case OP_TOUCHING:
    case OP_NEW_TOUCH: return {{A::None, A::None, A::None}};
    // Opcode 43 thus takes nothing, while 67, just above the sprite range, keeps three integers.
    default:
        // The object scripts' other commands take nothing; opcodes no player
        // knows keep three plain words.
        if (opcode >= OP_BASE_COUNT && opcode <= OP_SPRITE_LAST) return {{A::None, A::None, A::None}};
        return {{A::Int, A::Int, A::Int}};
    }
}

std::unique_ptr<ScriptData> ScriptData::load(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The size test comes before the compare, so a short buffer is never read for its signature.
    if (!bytes || size < HEADER_SIZE || std::memcmp(bytes, "GSCR", 4) != 0) {
        DSLIB_DATA_LOG("ScriptData: not a script file (%zu bytes)\n", size);
        return nullptr;
    }
    // Two bytes, low one first. Bytes 6 and 7 of the header are not looked at.
    const unsigned version = bytes[4] | bytes[5] << 8;
    if (version != VERSION) {
        DSLIB_DATA_LOG("ScriptData: version %u is not %u\n", version, unsigned(VERSION));
        return nullptr;
    }
    const std::uint32_t commands = word(bytes + 8), programs = word(bytes + 12), entries = word(bytes + 16),
                        events = word(bytes + 20), strings = word(bytes + 24);
    if (commands > MAX_COUNT || programs > MAX_COUNT || entries > MAX_COUNT || events > MAX_COUNT ||
        strings > MAX_COUNT) {
        DSLIB_DATA_LOG("ScriptData: a count is above %u\n", MAX_COUNT);
        return nullptr;
    }
    // All in 64 bits: the counts are bounded, so none of this overflows.
    const std::uint64_t commandsAt = HEADER_SIZE;
    // The tables follow one another without gaps, each starting where the previous one ends. Two
    // programs take 16 bytes (first entry and length, four bytes each), and three entries take 12.
    const std::uint64_t programsAt = commandsAt + std::uint64_t(commands) * COMMAND_SIZE;
    const std::uint64_t entriesAt = programsAt + std::uint64_t(programs) * 8;
    const std::uint64_t eventsAt = entriesAt + std::uint64_t(entries) * 4;
    const std::uint64_t stringsAt = eventsAt + std::uint64_t(events) * 4;
    const std::uint64_t end = stringsAt + strings;
    // Equality is required, so trailing bytes are refused as well as missing ones. The table reads
    // below depend on this check and make no size test of their own.
    if (end != size) {
        DSLIB_DATA_LOG("ScriptData: the file holds %zu bytes, its counts say %llu\n", size,
                       static_cast<unsigned long long>(end));
        return nullptr;
    }
    const char* stringArea = reinterpret_cast<const char*>(bytes + stringsAt);
    // One NUL at the very end is enough to terminate a name starting at any offset in the area.
    // With no strings at all, no name offset passes its range test later.
    if (strings > 0 && stringArea[strings - 1] != '\0') {
        DSLIB_DATA_LOG("ScriptData: the string area does not end with a NUL\n");
        return nullptr;
    }

    // Owned from the start, so each refusal below frees the half-built tables.
    std::unique_ptr<ScriptData> out(new ScriptData);
    // All tables get their final size before any address is taken. Growing one later could move
    // its elements and leave the pointers stored in arguments, entries and programs dangling.
    out->m_commands.resize(commands);
    out->m_arguments.resize(commands);
    out->m_entries.resize(entries);
    out->m_programs.resize(programs);
    out->m_events.resize(events);
    out->m_strings.assign(stringArea, stringArea + strings);

    for (std::uint32_t i = 0; i < commands; ++i) {
        const std::uint8_t* c = bytes + commandsAt + std::uint64_t(i) * COMMAND_SIZE;
        ScriptCommand& command = out->m_commands[i];
        ScriptArguments& args = out->m_arguments[i];
        command.opcode = word(c);
        command.arguments = &args;
        const ScriptLayout layout = scriptLayout(command.opcode);
        // Expressions are packed in order of appearance, whatever word they stand in. A condition
        // fills expr[0] from word 0 and expr[1] from word 2, while OP_SET_LOCAL fills expr[0] from
        // word 1.
        int exprSlot = 0;
        for (int w = 0; w < 3; ++w) {
            const std::uint32_t v = word(c + 4 + 4 * w);
            bool ok = true;
            switch (layout.word[w]) {
            // A word the layout does not use is ignored, whatever it holds.
            case A::None: break;
            // Integers, unlike expressions, keep their word's position, which is why a condition's
            // operator is found in value[1].
            case A::Int: args.value[w] = static_cast<int>(v); break;
            case A::Expr:
                // The index may name a command further on that is not filled yet, because only its
                // address is taken here.
                ok = v < commands;
                if (ok) args.expr[exprSlot++] = &out->m_commands[v];
                break;
            case A::Name:
                ok = v < strings;
                if (ok) args.name = out->m_strings.data() + v;
                break;
            case A::Program:
                // The program table is filled after this loop, but its elements already have their
                // final addresses.
                ok = v < programs;
                if (ok) args.program = &out->m_programs[v];
                break;
            case A::Event:
                ok = v < events;
                if (ok) args.event = &out->m_events[v];
                break;
            }
            // One bad reference refuses the whole file, so a loaded script has no argument index
            // left unresolved.
            if (!ok) {
                DSLIB_DATA_LOG("ScriptData: command %u (opcode %u) refers to %u, out of range\n", i, command.opcode, v);
                return nullptr;
            }
        }
        // The operator word of a condition names one of the known operators.
        if ((command.opcode == OP_IF || command.opcode == OP_CONDITION) &&
            (args.value[1] < COND_GREATER || args.value[1] > COND_QUOTIENT)) {
            DSLIB_DATA_LOG("ScriptData: command %u (opcode %u) has condition operator %d, not one of 0 to %d\n", i,
                           command.opcode, args.value[1], int(COND_QUOTIENT));
            return nullptr;
        }
    }
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint32_t v = word(bytes + entriesAt + std::uint64_t(i) * 4);
        // The NO_COMMAND marker is exempt from the range test and becomes a null entry below.
        if (v != NO_COMMAND && v >= commands) {
            DSLIB_DATA_LOG("ScriptData: program entry %u names command %u of %u\n", i, v, commands);
            return nullptr;
        }
        out->m_entries[i] = v == NO_COMMAND ? nullptr : &out->m_commands[v];
    }
    for (std::uint32_t i = 0; i < programs; ++i) {
        const std::uint8_t* p = bytes + programsAt + std::uint64_t(i) * 8;
        // Widened to 64 bits so that the sum cannot wrap. A first of 4294967295 with length 2
        // would come to 1 in 32 bits and pass the range test.
        const std::uint64_t first = word(p), length = word(p + 4);
        // Length 0 has to be refused before the lookup below, which would otherwise read the entry
        // before the program's first one.
        if (length == 0 || first + length > entries) {
            DSLIB_DATA_LOG("ScriptData: program %u (entries %llu+%llu) lies outside the %u entries\n", i,
                           static_cast<unsigned long long>(first), static_cast<unsigned long long>(length), entries);
            return nullptr;
        }
        // Null entries are allowed inside a program but not in last place, where a command of
        // opcode 0 must stand.
        const ScriptCommand* last = out->m_entries[first + length - 1];
        if (!last || last->opcode != OP_END) {
            DSLIB_DATA_LOG("ScriptData: program %u does not end with opcode 0\n", i);
            return nullptr;
        }
        // A program is a window into the shared entry table, not a copy. With first 4 and length 3
        // it covers entries 4 to 6, and entry 6 is its OP_END. Two programs may cover the same
        // entries.
        out->m_programs[i].commands = out->m_entries.data() + first;
        out->m_programs[i].length = static_cast<unsigned>(length);
    }
    // Commands already point to these events, so filling in the codes last completes them in
    // place.
    for (std::uint32_t i = 0; i < events; ++i)
        out->m_events[i].code = static_cast<int>(word(bytes + eventsAt + std::uint64_t(i) * 4));
    return out;
}

const ScriptProgram* ScriptData::program(unsigned index) const
{
    // With three programs the last valid index is 2, and 3 already answers null.
    return index < m_programs.size() ? &m_programs[index] : nullptr;
}

const ScriptCommand* ScriptData::command(unsigned index) const
{
    return index < m_commands.size() ? &m_commands[index] : nullptr;
}

} // namespace dslib
