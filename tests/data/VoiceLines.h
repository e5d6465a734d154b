#pragma once
// The script of the title's voice lines, data/audio/lines.txt: a line's name,
// its speaker, then the words said.

#include <fstream>
#include <string>

namespace datatest {

// The words of one voice line of lines.txt; empty when there is no such line.
inline std::string voiceLineWords(const std::string& name)
{
    std::ifstream in(GLYPHMILL_SOURCE_DIR "/data/audio/lines.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, name.size(), name) != 0 || line.size() == name.size() ||
            (line[name.size()] != ' ' && line[name.size()] != '\t'))
            continue;
        const std::size_t speaker = line.find_first_not_of(" \t", name.size());
        const std::size_t words = line.find_first_of(" \t", speaker);
        return words == std::string::npos ? std::string() : line.substr(line.find_first_not_of(" \t", words));
    }
    return {};
}

} // namespace datatest
