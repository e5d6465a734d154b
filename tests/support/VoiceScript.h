#pragma once
// The script of the title's voice lines, data/audio/lines.txt, as the tests
// read it: one line per voice file, its name, its speaker ("Nubbo+Fennet"
// for two or three saying it together) and the words said; '#' lines and
// blank lines are comments.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/foundation/VoiceLine.h"

namespace testsupport {

struct ScriptLine {
    std::string name;
    std::string speaker;
    std::string words;
};

// Every line of the script, in the file's order.
inline const std::vector<ScriptLine>& scriptLines()
{
    static const std::vector<ScriptLine> lines = [] {
        std::vector<ScriptLine> read;
        std::ifstream in(GLYPHMILL_SOURCE_DIR "/data/audio/lines.txt");
        for (std::string text; std::getline(in, text);) {
            std::istringstream fields(text);
            ScriptLine line;
            if (!(fields >> line.name >> line.speaker) || line.name[0] == '#') continue;
            std::getline(fields >> std::ws, line.words);
            read.push_back(line);
        }
        return read;
    }();
    return lines;
}

// The line of that name; null when the script has none.
inline const ScriptLine* scriptLine(const std::string& name)
{
    for (const ScriptLine& line : scriptLines())
        if (line.name == name) return &line;
    return nullptr;
}

// Whether `character` is the speaker of the line or sings in its chorus.
inline bool speaksIn(const ScriptLine& line, const std::string& character)
{
    std::istringstream chorus(line.speaker);
    for (std::string one; std::getline(chorus, one, '+');)
        if (one == character) return true;
    return false;
}

// The names of a table of the title's lines.
template <class Voice, std::size_t N>
std::vector<std::string> lineNames(const vo::VoiceLine<Voice> (&lines)[N])
{
    std::vector<std::string> names;
    for (const vo::VoiceLine<Voice>& line : lines)
        names.push_back(line.name());
    return names;
}

} // namespace testsupport
