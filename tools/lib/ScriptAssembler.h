#pragma once

// The script assembler: readable script source to the engine's compiled
// script bytes (the layout in libraries/dslib/ui/script/ScriptData.h).
//
// Source, one statement per line ('#' starts a comment):
//   event NAME CODE           declares a script event
//   program NAME              starts a program; it must end with `end`
//   NAME:                     a label in the current program (for `jump`)
//   MNEMONIC ARGUMENTS        a command of the current program
// Arguments follow the opcode's layout: integers (decimal or 0x hex), names
// (bare or "quoted"), expressions (a command in parentheses, or a bare
// integer for `(value N)`), a program name (forward references allowed) or
// an event name or code. `if` and `condition` take: expr OPERATOR expr, the
// operator as > < == != and or sum diff product quotient or a number.
// `jump` takes an integer offset or a label; `op N [a b c]` writes any opcode
// with plain integer words; `null` writes a skipped entry.
// Errors throw writer::SourceError naming the file and line.

#include "lib/Bytes.h"

#include <string>

namespace writer {

Bytes assembleScript(const std::string& text, const std::string& file);

} // namespace writer
