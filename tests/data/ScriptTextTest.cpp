// The words the title says and shows: every voice line of data/audio/lines.txt
// and every English text of the built string tables calls the hub simply "the
// factory" or "our factory"; the French texts keep their accents; the lines
// said while a machine's screen is dark do not point at it.

#include "BuiltStrings.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/Strings.h"
#include "support/VoiceScript.h"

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
        const testsupport::ScriptLine* line = testsupport::scriptLine(name);
        const std::string words = line ? line->words : std::string();
        const std::wstring said = lowered(std::wstring(words.begin(), words.end()));
        EXPECT_FALSE(said.empty()) << name;
        EXPECT_EQ(std::wstring::npos, said.find(L"screen")) << name;
        EXPECT_EQ(std::wstring::npos, said.find(L"monitor")) << name;
    }
}

TEST_F(ScriptText, TheHubIsOnlyTheFactoryOrOurFactory)
{
    int lines = 0;
    for (const testsupport::ScriptLine& line : testsupport::scriptLines()) {
        ++lines;
        for (const std::wstring& bad : namedFactories(std::wstring(line.words.begin(), line.words.end())))
            ADD_FAILURE() << line.name << ": \"" << std::string(bad.begin(), bad.end()) << "\"";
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
