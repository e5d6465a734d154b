/*
 * Turns script source into bytes in two stages. Statements are read line by line into one flat
 * command list, and programs hold indices into it. Program names and jump labels stay as text
 * until the whole source is read, which is what allows forward references; they are then patched
 * into the command words, program endings are checked and the tables are written. One Assembler
 * carries the state for one source, and its current line number feeds the error messages, so the
 * later stages set it back before they can fail.
 */
#include "lib/ScriptAssembler.h"

#include "lib/SourceText.h"

#include "dslib/ui/script/ScriptCommand.h"
#include "dslib/ui/script/ScriptData.h"

#include <cctype>
#include <map>
#include <vector>

namespace writer {

namespace {

using dslib::ScriptArg;

// The numbers go into the output and also select the argument layout. Opcodes without an entry,
// such as 22, 23 and 43 to 52, can be written only with `op`.
const std::map<std::string, std::uint32_t>& mnemonics()
{
    static const std::map<std::string, std::uint32_t> table = {
        {"end", 0},
        {"if", 1},
        {"else", 2},
        {"print", 3},
        {"random", 4},
        {"restart", 5},
        {"local", 6},
        {"set_local", 7},
        {"add_local", 8},
        {"global", 9},
        {"set_global", 10},
        {"add_global", 11},
        {"value", 12},
        {"wait", 13},
        {"save", 14},
        {"drop", 15},
        {"loop", 16},
        {"jump", 17},
        {"call", 18},
        {"load", 19},
        {"send", 20},
        {"nop", 21},
        {"keys_held", 24},
        {"keys_pressed", 25},
        {"touching", 26},
        {"new_touch", 27},
        {"key_or_touch", 28},
        {"set_timer", 29},
        {"timer_expired", 30},
        {"delete_timer", 31},
        {"condition", 32},
        {"set_x", 33},
        {"get_x", 34},
        {"set_y", 35},
        {"get_y", 36},
        {"show", 37},
        {"hide", 38},
        {"is_visible", 39},
        {"set_animation", 40},
        {"play", 41},
        {"is_playing", 42},
        {"set_flip_x", 53},
        {"is_flip_x", 54},
        {"set_flip_y", 55},
        {"is_flip_y", 56},
        {"set_rotation_x", 57},
        {"set_rotation_y", 58},
        {"set_rotation_z", 59},
        {"get_rotation_x", 60},
        {"get_rotation_y", 61},
        {"get_rotation_z", 62},
    };
    return table;
}

// Consulted only for the integer words of `if` and `condition`, so these words stay usable as
// ordinary text elsewhere.
const std::map<std::string, int>& operators()
{
    static const std::map<std::string, int> table = {
        {">", 0},  {"<", 1},   {"==", 2},   {"!=", 3},      {"and", 4},
        {"or", 5}, {"sum", 6}, {"diff", 7}, {"product", 8}, {"quotient", 9},
    };
    return table;
}

// The quoted flag keeps text such as "(" or "program" from acting as syntax.
struct Token {
    std::string text;
    bool quoted = false;
    bool isOpen() const { return !quoted && text == "("; }
    bool isClose() const { return !quoted && text == ")"; }
};

// Words hold plain values, command indices for expressions, string offsets, event indices or
// program indices, depending on the opcode's layout.
struct Command {
    std::uint32_t opcode = 0;
    std::uint32_t word[3] = {0, 0, 0};
    // A program or label a word waits for, resolved at the end.
    std::string pending[3];
};

// Entries are indices into the shared command list or NO_COMMAND. Labels map to positions within
// entries, not to command indices.
struct Program {
    std::string name;
    // Kept so that a missing `end`, noticed after all lines are read, is reported at the program
    // statement.
    int line = 0;
    std::vector<std::uint32_t> entries;
    std::map<std::string, std::uint32_t> labels;
};

class Assembler {
public:
    Assembler(const std::string& file) : m_file(file) {}

    Bytes run(const std::string& text);

private:
    [[noreturn]] void error(const std::string& message) const { throw SourceError(m_file, m_line, message); }
    std::vector<Token> tokenize(const std::string& text) const;
    const Token& next(const std::vector<Token>& tokens, std::size_t& at) const;
    std::uint32_t integer(const Token& token) const;
    std::uint32_t command(const std::vector<Token>& tokens, std::size_t& at, bool nested);
    std::uint32_t expression(const std::vector<Token>& tokens, std::size_t& at);
    std::uint32_t name(const std::string& text);
    std::uint32_t event(const Token& token);

    std::string m_file;
    int m_line = 0;
    std::vector<Command> m_commands;
    // Runs parallel to m_commands: whoever appends a command must append its line too, or late
    // errors name the wrong place.
    std::vector<int> m_commandLines;
    std::vector<Program> m_programs;
    std::map<std::string, std::uint32_t> m_events;
    // Holds the codes of declared events and of codes written directly as arguments; m_events maps
    // names to positions here.
    std::vector<std::int32_t> m_eventCodes;
    // Names back to back, each ended by a NUL; m_stringAt remembers the offsets so that repeated
    // names share one copy.
    std::string m_strings;
    std::map<std::string, std::uint32_t> m_stringAt;
};

// Works on one line at a time, so a quote cannot span lines. A '#' inside quotes is text;
// elsewhere it ends the line, even in the middle of a word.
std::vector<Token> Assembler::tokenize(const std::string& text) const
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '#') break;
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '(' || c == ')') {
            tokens.push_back({std::string(1, c), false});
            ++i;
            continue;
        }
        if (c == '"') {
            std::size_t j = i + 1;
            // A backslash skips the character after it, so an escaped quote does not close the
            // text. A backslash at the very end moves j past the size, which the next check also
            // catches.
            while (j < text.size() && text[j] != '"')
                j += text[j] == '\\' ? 2 : 1;
            if (j >= text.size()) error("unterminated quote");
            tokens.push_back({unescape(text.substr(i + 1, j - i - 1), m_file, m_line), true});
            i = j + 1;
            continue;
        }
        // Stopping at parentheses means `(value 3)` needs no extra spaces and gives four tokens.
        std::size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != '(' &&
               text[j] != ')' && text[j] != '"' && text[j] != '#')
            ++j;
        tokens.push_back({text.substr(i, j - i), false});
        i = j;
    }
    return tokens;
}

const Token& Assembler::next(const std::vector<Token>& tokens, std::size_t& at) const
{
    if (at >= tokens.size()) error("missing argument");
    return tokens[at++];
}

// The range covers signed and unsigned 32-bit values, so -1 and 4294967295 give the same word.
std::uint32_t Assembler::integer(const Token& token) const
{
    if (token.quoted || token.isOpen() || token.isClose()) error("expected an integer, found '" + token.text + "'");
    return static_cast<std::uint32_t>(parseInteger(token.text, INT32_MIN, UINT32_MAX, m_file, m_line));
}

// Returns the offset of the name in the string pool, adding it on first use. Starting from an
// empty pool, "ab" gets 0 and "c" gets 3.
std::uint32_t Assembler::name(const std::string& text)
{
    // NUL ends a name in the pool, so one inside the text would cut it short.
    if (text.find('\0') != std::string::npos) error("a name may not hold a NUL");
    const auto found = m_stringAt.find(text);
    if (found != m_stringAt.end()) return found->second;
    const auto at = static_cast<std::uint32_t>(m_strings.size());
    m_strings += text;
    m_strings += '\0';
    m_stringAt[text] = at;
    return at;
}

// Returns an index into the event codes, not the code itself. Names are looked up at once, so an
// event must be declared before its use. A direct code gets a new entry each time, even when the
// same code is already there.
std::uint32_t Assembler::event(const Token& token)
{
    const auto found = m_events.find(token.text);
    if (!token.quoted && found != m_events.end()) return found->second;
    const std::uint32_t code = integer(token);
    m_eventCodes.push_back(static_cast<std::int32_t>(code));
    return static_cast<std::uint32_t>(m_eventCodes.size() - 1);
}

// Returns the index of the command that yields the value. A bare integer becomes a value command
// of its own, so the word that refers to it always holds an index.
std::uint32_t Assembler::expression(const std::vector<Token>& tokens, std::size_t& at)
{
    const Token& token = next(tokens, at);
    if (token.isOpen()) {
        // The nested call stops before the closing parenthesis, which is consumed here.
        const std::uint32_t index = command(tokens, at, true);
        if (!next(tokens, at).isClose()) error("expected ')'");
        return index;
    }
    Command value;
    value.opcode = dslib::OP_VALUE;
    value.word[0] = integer(token);
    m_commands.push_back(value);
    m_commandLines.push_back(m_line);
    return static_cast<std::uint32_t>(m_commands.size() - 1);
}

// Appends the command after its arguments, so nested expressions have lower indices. At the start
// of a script, `if 1 > 2` stores the values as commands 0 and 1 and the `if` as 2, with words 0, 0
// and 1. It is built in a local because the recursion grows m_commands and would invalidate a
// reference into it.
std::uint32_t Assembler::command(const std::vector<Token>& tokens, std::size_t& at, bool nested)
{
    const Token& mnemonic = next(tokens, at);
    Command out;
    const bool raw = mnemonic.text == "op" && !mnemonic.quoted;
    if (raw)
        out.opcode = integer(next(tokens, at));
    else {
        const auto found = mnemonics().find(mnemonic.text);
        if (mnemonic.quoted || found == mnemonics().end()) error("unknown command '" + mnemonic.text + "'");
        out.opcode = found->second;
    }
    const dslib::ScriptLayout layout = dslib::scriptLayout(out.opcode);
    const bool condition = !raw && (out.opcode == dslib::OP_IF || out.opcode == dslib::OP_CONDITION);
    for (int w = 0; w < 3; ++w) {
        if (raw) {
            // Plain words, as many as are given.
            if (at < tokens.size() && !tokens[at].isClose()) out.word[w] = integer(next(tokens, at));
            continue;
        }
        switch (layout.word[w]) {
        case ScriptArg::None: break;
        case ScriptArg::Int: {
            const Token& token = next(tokens, at);
            if (condition) {
                const auto op = operators().find(token.text);
                out.word[w] =
                    !token.quoted && op != operators().end() ? static_cast<std::uint32_t>(op->second) : integer(token);
            } else if (out.opcode == dslib::OP_JUMP_RELATIVE && !token.quoted && !token.text.empty() &&
                       (std::isalpha(static_cast<unsigned char>(token.text[0])) || token.text[0] == '_'))
                out.pending[w] = token.text;
            else
                out.word[w] = integer(token);
            break;
        }
        case ScriptArg::Expr: out.word[w] = expression(tokens, at); break;
        case ScriptArg::Name: {
            const Token& token = next(tokens, at);
            if (token.isOpen() || token.isClose()) error("expected a name");
            out.word[w] = name(token.text);
            break;
        }
        // The program may be defined further down, so only its name is kept until run() resolves
        // it.
        case ScriptArg::Program: out.pending[w] = next(tokens, at).text; break;
        case ScriptArg::Event: out.word[w] = event(next(tokens, at)); break;
        }
    }
    // A nested command leaves its ')' to expression(), so only a top-level one must use up the
    // line.
    if (!nested && at != tokens.size()) error("unexpected '" + tokens[at].text + "' after the command");
    m_commands.push_back(out);
    m_commandLines.push_back(m_line);
    return static_cast<std::uint32_t>(m_commands.size() - 1);
}

Bytes Assembler::run(const std::string& text)
{
    std::size_t start = 0;
    // After the last line start becomes size + 1, which ends the loop; a final newline merely
    // yields one more empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++m_line;
        const std::vector<Token> tokens = tokenize(text.substr(start, end - start));
        start = end + 1;
        if (tokens.empty()) continue;
        const Token& first = tokens[0];
        std::size_t at = 1;
        if (!first.quoted && first.text == "program") {
            const std::string programName = next(tokens, at).text;
            for (const Program& p : m_programs)
                if (p.name == programName) error("program '" + programName + "' is defined twice");
            m_programs.push_back(Program{programName, m_line, {}, {}});
            if (at != tokens.size()) error("unexpected words after the program name");
            continue;
        }
        if (!first.quoted && first.text == "event") {
            const std::string eventName = next(tokens, at).text;
            const std::uint32_t code = integer(next(tokens, at));
            if (m_events.count(eventName)) error("event '" + eventName + "' is defined twice");
            m_eventCodes.push_back(static_cast<std::int32_t>(code));
            m_events[eventName] = static_cast<std::uint32_t>(m_eventCodes.size() - 1);
            continue;
        }
        if (m_programs.empty()) error("a command outside a program");
        Program& program = m_programs.back();
        // A label adds no entry: it records the position the next entry will take.
        if (!first.quoted && tokens.size() == 1 && first.text.size() > 1 && first.text.back() == ':') {
            const std::string label = first.text.substr(0, first.text.size() - 1);
            if (program.labels.count(label)) error("label '" + label + "' is defined twice");
            program.labels[label] = static_cast<std::uint32_t>(program.entries.size());
            continue;
        }
        // A null entry occupies a position, so jump offsets count it.
        if (!first.quoted && first.text == "null" && tokens.size() == 1) {
            program.entries.push_back(dslib::ScriptData::NO_COMMAND);
            continue;
        }
        at = 0;
        // Only the outer command becomes an entry; its nested expressions are reached through its
        // words.
        program.entries.push_back(command(tokens, at, false));
    }
    if (m_programs.empty()) {
        // Points the error at the top of the file instead of its last line.
        m_line = 1;
        error("no program");
    }

    // Resolve program names and jump labels.
    std::map<std::string, std::uint32_t> programIndex;
    for (std::size_t i = 0; i < m_programs.size(); ++i)
        programIndex[m_programs[i].name] = static_cast<std::uint32_t>(i);
    for (std::size_t i = 0; i < m_commands.size(); ++i) {
        Command& c = m_commands[i];
        m_line = m_commandLines[i];
        for (int w = 0; w < 3; ++w) {
            // Jump labels are left for the next loop, since they depend on the enclosing program.
            if (c.pending[w].empty() || c.opcode == dslib::OP_JUMP_RELATIVE) continue;
            const auto found = programIndex.find(c.pending[w]);
            if (found == programIndex.end()) error("no program named '" + c.pending[w] + "'");
            c.word[w] = found->second;
        }
    }
    // Labels belong to the program the jump stands in; find it by entry.
    for (const Program& program : m_programs) {
        for (std::size_t e = 0; e < program.entries.size(); ++e) {
            const std::uint32_t index = program.entries[e];
            if (index == dslib::ScriptData::NO_COMMAND) continue;
            Command& c = m_commands[index];
            if (c.opcode != dslib::OP_JUMP_RELATIVE || c.pending[0].empty()) continue;
            m_line = m_commandLines[index];
            // A jump at entry 3 to a label at position 1 gets 1 - 4 = -3, stored as the wrapped
            // unsigned word.
            const auto label = program.labels.find(c.pending[0]);
            if (label == program.labels.end())
                error("no label '" + c.pending[0] + "' in program '" + program.name + "'");
            // The counter already points past the jump when the offset is added.
            c.word[0] = label->second - static_cast<std::uint32_t>(e + 1);
        }
    }
    for (const Program& program : m_programs) {
        m_line = program.line;
        // The order matters: an empty list has no last entry, and NO_COMMAND is not a valid index
        // into m_commands.
        if (program.entries.empty() || program.entries.back() == dslib::ScriptData::NO_COMMAND ||
            m_commands[program.entries.back()].opcode != dslib::OP_END)
            error("program '" + program.name + "' does not end with 'end'");
    }

    Bytes out;
    putString(out, "GSCR");
    putU16(out, dslib::ScriptData::VERSION);
    putU16(out, 0);
    std::uint32_t entryCount = 0;
    for (const Program& program : m_programs)
        entryCount += static_cast<std::uint32_t>(program.entries.size());
    // The five counts stand in the same order as the tables that follow: commands, programs,
    // entries, event codes and string bytes.
    putU32(out, static_cast<std::uint32_t>(m_commands.size()));
    putU32(out, static_cast<std::uint32_t>(m_programs.size()));
    putU32(out, entryCount);
    putU32(out, static_cast<std::uint32_t>(m_eventCodes.size()));
    putU32(out, static_cast<std::uint32_t>(m_strings.size()));
    for (const Command& c : m_commands) {
        putU32(out, c.opcode);
        for (std::uint32_t w : c.word)
            putU32(out, w);
    }
    // Running start of a program's slice of the joined entry table. Programs of 4 and 3 entries
    // are written as (0, 4) and (4, 3), so the entries below must follow in the same program
    // order.
    std::uint32_t first = 0;
    for (const Program& program : m_programs) {
        putU32(out, first);
        putU32(out, static_cast<std::uint32_t>(program.entries.size()));
        first += static_cast<std::uint32_t>(program.entries.size());
    }
    for (const Program& program : m_programs)
        for (std::uint32_t e : program.entries)
            putU32(out, e);
    for (std::int32_t code : m_eventCodes)
        putU32(out, static_cast<std::uint32_t>(code));
    putString(out, m_strings);
    return out;
}

} // namespace

// Uses a fresh Assembler per call, because run() adds to its members without clearing them.
Bytes assembleScript(const std::string& text, const std::string& file)
{
    return Assembler(file).run(text);
}

} // namespace writer
