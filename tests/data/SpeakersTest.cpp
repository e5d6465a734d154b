// Every voice line is recorded in the voice of the character the title has
// say it: a line the screen animates Klomper for, said in Fennet's voice,
// tells a child that Klomper speaks with her voice. The title's call sites
// name the character who says a line (`m_fennet.say("...")`,
// `say(nubbo, "...")`, `chooseAndPlayVO(&m_nubbo, "PREFIX_", ...)`); each
// line named there is held to the speaker lines.txt records it in. Lines
// said through a table or a variable are held where a transcript hears them
// (tests/game/flow/TranscriptTest.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace speakers_test {

namespace {

namespace fs = std::filesystem;

// lines.txt: a line's name -> its speaker, "A+B" for a chorus.
std::map<std::string, std::string> speakersOfLines()
{
    std::map<std::string, std::string> speakers;
    std::ifstream in(GLYPHMILL_SOURCE_DIR "/data/audio/lines.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, speaker;
        if (words >> name >> speaker) speakers[name] = speaker;
    }
    return speakers;
}

// The character a call site's variable stands for, by its name.
std::string characterOf(std::string variable)
{
    if (variable.compare(0, 2, "m_") == 0) variable.erase(0, 2);
    for (char& c : variable)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    static const std::map<std::string, std::string> kCharacters = {
        {"nubbo", "Nubbo"}, {"bront", "Bront"}, {"klomper", "Klom"}, {"fennet", "Fennet"}};
    const auto found = kCharacters.find(variable);
    return found == kCharacters.end() ? std::string() : found->second;
}

// The string literals of one argument, from `from` up to the comma or the
// closing parenthesis that ends it ("a ? "X" : "Y"" gives both).
std::vector<std::string> literalsOfArgument(const std::string& text, std::size_t from)
{
    std::vector<std::string> literals;
    int depth = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t end = text.find('"', i + 1);
            if (end == std::string::npos) break;
            literals.push_back(text.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' || c == ',') {
            if (depth == 0) break;
            if (c == ')') --depth;
        } else if (c == ';') {
            break;
        }
    }
    return literals;
}

struct Said {
    std::string character; // who the call site has say it
    std::string line;      // a line name, or a prefix followed by digits
    bool prefix = false;
    std::string where;
};

bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::size_t skipSpaces(const std::string& text, std::size_t at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

// The identifier that ends just before `end` (spaces skipped), or "".
std::string wordBefore(const std::string& text, std::size_t end)
{
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    std::size_t begin = end;
    while (begin > 0 && isWordChar(text[begin - 1]))
        --begin;
    return text.substr(begin, end - begin);
}

// The identifier that starts at `at` (spaces skipped); `at` moves past it.
std::string wordAfter(const std::string& text, std::size_t& at)
{
    at = skipSpaces(text, at);
    const std::size_t begin = at;
    while (at < text.size() && isWordChar(text[at]))
        ++at;
    return text.substr(begin, at - begin);
}

// The lines a source names with the character who says them: x.say(LINE, ...),
// x->say(LINE, ...), say(x, LINE, ...), chooseAndPlayVO(&x, "PREFIX_", ...) and
// the machines' helpers named for their character.
std::vector<Said> callSites(const std::string& text, const std::string& file)
{
    std::vector<Said> said;
    const auto lineAt = [&](std::size_t at) {
        return file + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + long(at), '\n'));
    };
    // A machine's own helpers name the character: fennetSays(LINE), sayFennet(LINE).
    for (const auto& [call, character] : {std::pair<std::string, std::string>{"fennetSays", "Fennet"},
                                          {"sayFennet", "Fennet"},
                                          {"klomperSays", "Klom"},
                                          {"sayKlomper", "Klom"}})
        for (std::size_t at = text.find(call + "("); at != std::string::npos; at = text.find(call + "(", at + 1)) {
            if (at > 0 && isWordChar(text[at - 1])) continue;
            for (const std::string& line : literalsOfArgument(text, at + call.size() + 1))
                said.push_back({character, line, false, lineAt(at)});
        }
    for (const std::string call : {"say", "chooseAndPlayVO"})
        for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
            const std::size_t end = at + call.size();
            if ((at > 0 && isWordChar(text[at - 1])) || (end < text.size() && isWordChar(text[end]))) continue;
            std::size_t arg = skipSpaces(text, end);
            if (arg >= text.size() || text[arg] != '(') continue;
            ++arg;
            std::size_t before = at;
            while (before > 0 && std::isspace(static_cast<unsigned char>(text[before - 1])))
                --before;
            std::string character;
            if (call == "say" && before > 0 &&
                (text[before - 1] == '.' || (before >= 2 && text.compare(before - 2, 2, "->") == 0))) {
                character = characterOf(wordBefore(text, before - (text[before - 1] == '.' ? 1 : 2)));
            } else {
                std::size_t next = skipSpaces(text, arg);
                if (call != "say" && next < text.size() && text[next] == '&') ++next;
                character = characterOf(wordAfter(text, next));
                next = skipSpaces(text, next);
                if (next >= text.size() || text[next] != ',') continue;
                arg = next + 1;
            }
            if (character.empty()) continue;
            const std::vector<std::string> lines = literalsOfArgument(text, arg);
            for (const std::string& line : lines)
                said.push_back({character, line, call != "say", lineAt(at)});
        }
    return said;
}

// Where a call site's line is recorded in another voice: "" when none is.
std::string mismatches(const std::vector<Said>& said, const std::map<std::string, std::string>& speakers,
                       std::size_t& checked)
{
    std::string faults;
    const auto inVoiceOf = [](const std::string& speaker, const std::string& character) {
        std::istringstream chorus(speaker);
        for (std::string one; std::getline(chorus, one, '+');)
            if (one == character) return true;
        return false;
    };
    for (const Said& s : said)
        for (const auto& [name, speaker] : speakers) {
            const bool named = s.prefix ? name.compare(0, s.line.size(), s.line) == 0 && name.size() > s.line.size() &&
                                              std::isdigit(static_cast<unsigned char>(name[s.line.size()]))
                                        : name == s.line;
            if (!named) continue;
            ++checked;
            if (!inVoiceOf(speaker, s.character))
                faults += s.where + ": " + s.character + " says " + name + ", recorded as " + speaker + "\n";
        }
    return faults;
}

} // namespace

TEST(Speakers, ACallSiteInAnotherCharactersVoiceIsFound)
{
    const std::map<std::string, std::string> speakers = {{"PW_Nar_Tut_Catch_3", "Nar"},
                                                         {"PW_Welcome_2_B", "Klom"},
                                                         {"VX_Nubbo_NewLetter_1", "Nubbo"},
                                                         {"VX_Nubbo_NewLetter_2", "Fennet"},
                                                         {"Chorus", "Nubbo+Fennet"}};
    const std::string source = "m_fennet.say(\"PW_Nar_Tut_Catch_3\", TALK, LINE_DELAY, false);\n"
                               "say(klomper, done ? \"PW_Welcome_2_B\" : \"Chorus\");\n"
                               "say(m_fennet, \"Chorus\", 6);\n"
                               "the.cutscene->chooseAndPlayVO(&m_nubbo, \"VX_Nubbo_NewLetter_\", &last, 3);\n"
                               "who.say(\"PW_Nar_Tut_Catch_3\");\n"
                               "klomperSays(\"PW_Nar_Tut_Catch_3\");\n";
    std::size_t checked = 0;
    const std::string faults = mismatches(callSites(source, "fixture"), speakers, checked);
    EXPECT_EQ(checked, 7u) << "the fixture's named lines, not the unnamed speaker's";
    EXPECT_EQ(faults, "fixture:6: Klom says PW_Nar_Tut_Catch_3, recorded as Nar\n"
                      "fixture:1: Fennet says PW_Nar_Tut_Catch_3, recorded as Nar\n"
                      "fixture:2: Klom says Chorus, recorded as Nubbo+Fennet\n"
                      "fixture:4: Nubbo says VX_Nubbo_NewLetter_2, recorded as Fennet\n");
}

TEST(Speakers, EveryLineTheTitleHasACharacterSayIsRecordedInThatCharactersVoice)
{
    const std::map<std::string, std::string> speakers = speakersOfLines();
    ASSERT_GT(speakers.size(), 300u) << "lines.txt is read";
    std::vector<Said> said;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(GLYPHMILL_SOURCE_DIR "/game")) {
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::vector<Said> here =
            callSites(text.str(), fs::relative(e.path(), GLYPHMILL_SOURCE_DIR).generic_string());
        said.insert(said.end(), here.begin(), here.end());
    }
    std::size_t checked = 0;
    EXPECT_EQ(mismatches(said, speakers, checked), "");
    EXPECT_GT(checked, 100u) << "the call sites are found";
}

} // namespace speakers_test
