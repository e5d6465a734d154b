#pragma once

// The credits data file from its readable source: one line per string id, in
// display order, each "header ID" or "entry ID"; '#' comments and blank lines
// are skipped. An id is one word of printable characters. Errors name the
// file and line, including an id that the file's 16-bit offsets cannot reach.
// The byte layout is the one the engine's credits reader checks
// (libraries/dslib/ui/Credits.h).

#include <cstdint>
#include <string>
#include <vector>

namespace writer {

struct CreditsLine
{
    std::string id;
    bool header = false;
    int line = 0; // source line, for errors
};

std::vector<CreditsLine> parseCreditsSource(const std::string& text, const std::string& file);
std::vector<std::uint8_t> writeCredits(const std::vector<CreditsLine>& lines, const std::string& file);

} // namespace writer
