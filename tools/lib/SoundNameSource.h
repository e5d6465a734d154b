#pragma once

// The title's sound-name table from its readable list: one name a line (the
// n-th name is sound number n), '#' comments and blank lines skipped. A name is
// one word of letters, digits, '_', '-' and '.'; names may not repeat, and the
// list holds exactly the count asked for. Errors name the file and line.

#include <string>
#include <vector>

namespace writer {

std::vector<std::string> parseSoundNames(const std::string& text, const std::string& file, std::size_t count);

// A C++ source defining `const char* const <symbol>[]` in namespace `ns` with
// the names in order, after including `header`.
std::string soundNameTableSource(const std::vector<std::string>& names, const std::string& header,
                                 const std::string& ns, const std::string& symbol);

} // namespace writer
