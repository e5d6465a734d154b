// The words the title says and shows: every voice line of data/audio/lines.txt
// and every English text of the built string tables calls the hub simply "the
// factory" or "our factory"; the French texts keep their accents; the lines
// said while a machine's screen is dark do not point at it.

#include "BuiltStrings.h"
#include "VoiceLines.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/Strings.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <fstream>
#include <string>
#include <vector>

namespace script_text_test {

namespace {

class ScriptText : public datatest::BuiltStringTables {};

std::wstring lowered(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(wint_t(c)));
    return text;
}

// Every "factory" in the text that is not "the factory" or "our factory".
std::vector<std::wstring> namedFactories(const std::wstring& text)
{
    const std::wstring low = lowered(text);
    std::vector<std::wstring> out;
    for (std::size_t at = low.find(L"factor"); at != std::wstring::npos; at = low.find(L"factor", at + 1)) {
        const bool plain =
            (at >= 4 && low.compare(at - 4, 4, L"the ") == 0) || (at >= 4 && low.compare(at - 4, 4, L"our ") == 0);
        if (!plain) out.push_back(text.substr(at >= 12 ? at - 12 : 0, 20));
    }
    return out;
}

} // namespace

// On the catching machine's top level its screen stays dark: the child hears
// the letter and never sees it. The help and tutorial lines that play there
// (the pumping help, the welcome, the help after a wrong catch) send the
// child to Nubbo's voice, not to the screen.
TEST_F(ScriptText, TheCatchingMachinesHelpNeverPointsAtItsDarkScreen)
{
    for (const char* name : {"VX_Nar_Help", "VX_Nubbo_Tut_Welcome_6", "VX_Nubbo_Help_Letter"}) {
        const std::string words = datatest::voiceLineWords(name);
        const std::wstring said = lowered(std::wstring(words.begin(), words.end()));
        EXPECT_FALSE(said.empty()) << name;
        EXPECT_EQ(std::wstring::npos, said.find(L"screen")) << name;
        EXPECT_EQ(std::wstring::npos, said.find(L"monitor")) << name;
    }
}

TEST_F(ScriptText, TheHubIsOnlyTheFactoryOrOurFactory)
{
    std::ifstream in(GLYPHMILL_SOURCE_DIR "/data/audio/lines.txt");
    ASSERT_TRUE(in);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        ++lines;
        // The words follow the name and the speaker.
        const std::size_t name = line.find_first_of(" \t");
        const std::size_t words = line.find_first_of(" \t", line.find_first_not_of(" \t", name));
        if (words == std::string::npos) continue;
        const std::string said = line.substr(words);
        for (const std::wstring& bad : namedFactories(std::wstring(said.begin(), said.end())))
            ADD_FAILURE() << line.substr(0, name) << ": \"" << std::string(bad.begin(), bad.end()) << "\"";
    }
    EXPECT_GT(lines, 380);

    int texts = 0;
    for (const char* table : {"GameStrings", "adhocstrings", "savegamestrings", "localizationStrings", "Credits"})
        for (int language : {0, 13}) {
            for (auto r = strings.begin(table, language); r && r != strings.end(table, language);
                 r = dslib::Strings::advance(r, 1)) {
                const std::wstring text = strings.get(dslib::Strings::deref(r), table, language);
                ++texts;
                for (const std::wstring& bad : namedFactories(text))
                    ADD_FAILURE() << table << " " << language << ": \"" << std::string(bad.begin(), bad.end()) << "\"";
            }
        }
    EXPECT_GT(texts, 100);
}

TEST_F(ScriptText, FrenchTextsKeepTheirAccents)
{
    const int french = dslib::Strings::getLanguageIdFromString("french");
    ASSERT_GT(french, 0);
    EXPECT_EQ(strings.get("DEMO_LETTERS", "GameStrings", french), L"Lettres \u00e0 apprendre");
    EXPECT_EQ(strings.get("DEMO_SETTINGS", "GameStrings", french), L"R\u00e9glages");
    EXPECT_EQ(strings.get("CARD_ERROR_TEXT", "savegamestrings", french),
              L"Ta progression n'a pas pu \u00eatre enregistr\u00e9e.");
}

} // namespace script_text_test
