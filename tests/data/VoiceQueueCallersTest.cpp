// What C++ cannot seal around the voice types, refused by name in the title's
// own sources (everything under game/). The types stop a line given to the
// wrong voice and a file played by name in every form a mistake takes; a few
// forms get around any type, and each is refused here, naming its file and
// line:
//  - the engine's voice queue (queueVO), which takes a file name, named
//    anywhere but in the one wrapper, game/foundation/TitleSound.cpp;
//  - the door onto the sound service's file-name calls (SoundGate), defined
//    or named anywhere but there: a second one would play any file;
//  - the tests' makers of lines and sounds by name (MadeUpSounds, which
//    VoiceLine.h alone names, as their friend, and SoundByName), which a
//    definition of the title's own would turn into its own makers;
//  - the engine's audio device (CAudioKSV), which plays files by name;
//  - a specialisation of the voice types' templates (vo::Sings, VoiceFamily,
//    LetterLine, VoiceLine, IdOf) outside VoiceLine.h, which would let a
//    voice sing another's lines or a family be filled from names;
//  - a line's bytes written over another's: std::bit_cast anywhere, and
//    memcpy or memmove in a source that names the voice types.
// No comment or string is spared: a name that is only mentioned is refused
// too.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace voice_queue_callers_test {

namespace {

const std::string THE_WRAPPER = "game/foundation/TitleSound.cpp";
const std::string THE_TYPES = "game/foundation/VoiceLine.h";

bool identifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// An identifier of the text, with its line and whether "::" follows it.
struct Token {
    std::string word;
    int line;
    bool scoped;
};

std::vector<Token> tokensOf(const std::string& text)
{
    std::vector<Token> tokens;
    int line = 1;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '\n') ++line;
        if (!identifierChar(text[at])) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < text.size() && identifierChar(text[at]))
            ++at;
        if (text[start] >= '0' && text[start] <= '9') continue;
        std::size_t next = at;
        while (next < text.size() && (text[next] == ' ' || text[next] == '\t'))
            ++next;
        tokens.push_back({text.substr(start, at - start), line, text.compare(next, 2, "::") == 0});
    }
    return tokens;
}

// One refused use: where, which rule (the tests' own name for it) and why.
struct Finding {
    std::string file;
    int line;
    std::string rule;
    std::string why;
};

// The rules, over one source at `relative` (a path from the tree's root).
std::vector<Finding> refusedIn(const std::string& relative, const std::string& text)
{
    std::vector<Finding> found;
    const auto refuse = [&](int line, const char* rule, const std::string& why) {
        found.push_back({relative, line, rule, why});
    };
    const std::vector<Token> tokens = tokensOf(text);
    // A source names the voice types when it names namespace vo or includes
    // their headers.
    bool namesVoices = text.find("VoiceLine.h") != std::string::npos || text.find("vo/Lines.h") != std::string::npos;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].word == "vo" && (tokens[i].scoped || (i > 0 && tokens[i - 1].word == "namespace")))
            namesVoices = true;
    static const std::set<std::string> templates = {"Sings", "VoiceFamily", "LetterLine", "VoiceLine", "IdOf"};
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.word == "queueVO" && relative != THE_WRAPPER)
            refuse(t.line, "voice-queue",
                   "names the engine's voice queue (queueVO), which takes a file name: queue a typed line through "
                   "game::queueVoice (game/foundation/TitleSound.h)");
        if (t.word == "SoundGate" && relative != THE_WRAPPER)
            refuse(t.line, "gate",
                   "names the door onto the sound service's file-name calls (game::SoundGate), which " + THE_WRAPPER +
                       " alone defines and uses");
        if (t.word == "MadeUpSounds" && relative != THE_TYPES)
            refuse(t.line, "made-up", "names the tests' maker of lines and sounds by name (testsupport::MadeUpSounds)");
        if (t.word == "SoundByName")
            refuse(t.line, "by-name", "names the tests' sound calls by file name (testsupport::SoundByName)");
        if (t.word == "CAudioKSV")
            refuse(t.line, "device",
                   "names the engine's audio device (devices/CAudioKSV.h), which plays files by name");
        if (t.word == "bit_cast")
            refuse(t.line, "bytes",
                   "makes a value of another's bytes (std::bit_cast): a line or a key would be made so");
        if ((t.word == "memcpy" || t.word == "memmove") && namesVoices)
            refuse(t.line, "bytes",
                   "copies bytes (" + t.word +
                       ") in a source that names the voice types: a line's would be written "
                       "over another's; read the bytes in a source that names no line");
        if ((t.word == "struct" || t.word == "class") && relative != THE_TYPES && i + 1 < tokens.size()) {
            std::size_t name = i + 1;
            if (tokens[name].word == "vo" && tokens[name].scoped && name + 1 < tokens.size()) ++name;
            if (templates.count(tokens[name].word))
                refuse(tokens[name].line, "specialisation",
                       "declares the voice types' " + tokens[name].word + " (a specialisation, say), which only " +
                           THE_TYPES + " may");
        }
    }
    return found;
}

std::string textOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every refused use in the sources under root/game.
std::vector<Finding> scan(const std::filesystem::path& root)
{
    std::vector<Finding> found;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "game"))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::vector<Finding> mine =
            refusedIn(std::filesystem::relative(path, root).generic_string(), textOf(path));
        found.insert(found.end(), mine.begin(), mine.end());
    }
    return found;
}

// "file:line: rule" for each finding, the form the fixture's marks take.
std::vector<std::string> where(const std::vector<Finding>& found)
{
    std::vector<std::string> lines;
    for (const Finding& f : found)
        lines.push_back(f.file + ":" + std::to_string(f.line) + ": " + f.rule);
    return lines;
}

// A tree of its own, for planted sources.
class VoiceQueueCallers : public ::testing::Test {
protected:
    void write(const std::string& relative, const std::string& text) { dir.write(relative, text); }
    testsupport::TempDir dir{"voice_scan"};
    const std::filesystem::path& root = dir.path();
};

} // namespace

TEST_F(VoiceQueueCallers, NoSourceOfTheTitleTakesAWayAroundTheVoiceTypes)
{
    const std::filesystem::path tree = GLYPHMILL_SOURCE_DIR;
    // The two files the rules spare still hold what they are spared for, so
    // that a rule is not left guarding a name no longer used.
    const std::string wrapper = textOf(tree / THE_WRAPPER);
    for (const char* name : {"queueVO", "SoundGate"})
        EXPECT_NE(wrapper.find(name), std::string::npos) << THE_WRAPPER << " no longer names " << name;
    const std::string types = textOf(tree / THE_TYPES);
    for (const char* name : {"MadeUpSounds", "struct Sings", "class VoiceFamily", "class LetterLine"})
        EXPECT_NE(types.find(name), std::string::npos) << THE_TYPES << " no longer names " << name;
    for (const Finding& f : scan(tree))
        ADD_FAILURE() << f.file << ":" << f.line << ": " << f.why;
}

// The planted fixture, a source of the title in a tree of its own: each line
// marked "refused: RULE" is refused for that rule, and no other line is.
TEST_F(VoiceQueueCallers, EachFormPlantedInTheFixtureIsRefusedNamingItsFileAndLine)
{
    const std::filesystem::path fixture =
        std::filesystem::path(GLYPHMILL_SOURCE_DIR) / "tests/data/planted/ScanForms.cc";
    const std::string text = textOf(fixture);
    ASSERT_FALSE(text.empty());
    write("game/hub/Planted.cpp", text);
    std::vector<std::string> expected;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const std::size_t mark = line.find("// refused: ");
        if (mark == std::string::npos) continue;
        std::istringstream rules(line.substr(mark + 12));
        for (std::string rule; std::getline(rules, rule, ',');)
            expected.push_back("game/hub/Planted.cpp:" + std::to_string(number) + ": " +
                               rule.substr(rule.find_first_not_of(' ')));
    }
    ASSERT_GE(expected.size(), 8u);
    EXPECT_EQ(where(scan(root)), expected);
}

// What the rules spare: near names that are other calls, the wrapper's and
// the types' own names in their own files, and bytes copied where no line is
// named.
TEST_F(VoiceQueueCallers, NearNamesAndTheFilesThatOwnANameAreSpared)
{
    write(THE_WRAPPER, "class SoundGate {};\nvoid f() { sound->queueVO(file.c_str(), interrupt); }\n");
    write(THE_TYPES, "namespace testsupport { struct MadeUpSounds; }\nnamespace vo {\ntemplate <class L, class V>\n"
                     "struct Sings {};\ntemplate <class V, std::size_t N>\nclass VoiceFamily {};\n}\n");
    write("game/foundation/Save.cpp", "#include <cstring>\nvoid f() { std::memcpy(&a, &b, sizeof a); }\n");
    write("game/hub/Near.cpp", "#include <vo/Lines.h>\nvoid f()\n{\n    sound->stopVO();\n"
                               "    game::queueVoice(sound, vo::ExitGame, false);\n    m_queueVO = 1;\n"
                               "    queueVOice();\n    SoundGateway g;\n    bit_casting();\n}\n"
                               "struct SingsAlong {};\nclass VoiceFamilyTree;\nstruct Mine : vo::VoiceLine<V> {};\n");
    EXPECT_EQ(where(scan(root)), std::vector<std::string>{});
    // The same bytes copied beside a line are refused.
    write("game/foundation/Save.cpp",
          "#include <cstring>\nconst auto line = vo::ExitGame;\nvoid f() { std::memcpy(&a, &b, sizeof a); }\n");
    EXPECT_EQ(where(scan(root)), std::vector<std::string>{"game/foundation/Save.cpp:3: bytes"});
}

} // namespace voice_queue_callers_test
