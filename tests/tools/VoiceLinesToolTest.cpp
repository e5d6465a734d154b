// The voice lines' constants (mkvoicelines): a malformed line of lines.txt, a
// name the generated header cannot declare (a macro of the system's headers
// among them), an effect or tune named twice, or a numbered family said by
// more than one speaker, with a gap or beside a bare line of its name, fails
// the build naming the file and line; each line becomes a constant of its
// speaker's type, made by the header's maker alone.

#include "lib/SourceText.h"
#include "lib/VoiceLineSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace voice_lines_tool_test {

namespace {

const std::vector<std::string> kSpeakers = {"Nar", "Klom", "Nubbo", "Fennet"};

std::string textOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The macros of the system's headers as this build's compiler lists them,
// which the build hands mkvoicelines.
std::set<std::string> systemMacros()
{
    return writer::parseMacroNames(
        textOf(std::filesystem::path(GLYPHMILL_BINARY_DIR) / "game/generated/system-macros.txt"));
}

} // namespace

TEST(VoiceLinesTool, AMalformedLineOrAFamilyOfMixedSpeakersNamesItsFileAndLine)
{
    const struct {
        const char* name;
        const char* source;
        const char* where;
    } cases[] = {
        {"a name that is no identifier", "# lines\nGlobal-Klom-Hi Klom Hi!\n", "l.txt:2:"},
        {"a name starting with a digit", "2_Klom_Hi Klom Hi!\n", "l.txt:1:"},
        {"no speaker", "Global_Klom_Hi\n", "l.txt:1:"},
        {"no words", "Global_Klom_Hi Klom\n", "l.txt:1:"},
        {"a speaker of no voice", "A Klom Hi!\nGlobal_Bront_Hi Bront Hi!\n", "l.txt:2:"},
        {"a chorus with a stranger", "Hooray Nubbo+Bront Hooray!\n", "l.txt:1:"},
        {"a chorus naming one twice", "Hooray Nubbo+Nubbo Hooray!\n", "l.txt:1:"},
        {"a chorus of four", "Hooray Nubbo+Fennet+Klom+Nar Hooray!\n", "l.txt:1:"},
        {"a line twice", "A Klom Hi!\n\nA Klom Hello!\n", "l.txt:3:"},
        {"a family of two speakers", "Yes_1 Nubbo Yes!\nYes_2 Nubbo Yes!\nYes_3 Fennet Yes!\n", "l.txt:3:"},
        {"a keyword", "A Klom Hi!\nclass Klom Hi!\n", "l.txt:2:"},
        {"a type's keyword", "int Klom Hi!\n", "l.txt:1:"},
        {"an alternative token", "and Klom Hi!\n", "l.txt:1:"},
        {"the null pointer's macro", "NULL Klom Hi!\n", "l.txt:1:"},
        {"an all-capital name, as macros are named", "HELLO_2 Klom Hi!\n", "l.txt:1:"},
        {"the error number's macro", "errno Klom Hi!\n", "l.txt:1:"},
        {"a macro GNU C++ predefines", "linux Klom Hi!\n", "l.txt:1:"},
        {"a reserved name", "_Hello Klom Hi!\n", "l.txt:1:"},
        {"a name with a double underscore", "Hello__There Klom Hi!\n", "l.txt:1:"},
        {"the header's namespace of line types", "line Klom Hi!\n", "l.txt:1:"},
        {"the header's namespace of voices", "voice Klom Hi!\n", "l.txt:1:"},
        {"the header's line class", "VoiceLine Klom Hi!\n", "l.txt:1:"},
        {"the header's maker", "Lines Klom Hi!\n", "l.txt:1:"},
        {"a bare name beside its family", "Foo_1 Klom One.\nFoo_2 Klom Two.\nFoo_ Klom None.\n", "l.txt:3:"},
        {"a speaker with a '+' and no one after it", "Hooray Klom+ Hooray!\n", "l.txt:1:"},
        {"a speaker with a '+' and no one before it", "Hooray +Klom Hooray!\n", "l.txt:1:"},
        {"a family with a gap", "Foo_1 Klom One.\nFoo_2 Klom Two.\nFoo_4 Klom Four.\n", "l.txt:3:"},
        {"the line's voice, which the name would hide", "Voice Klom Hi!\n", "l.txt:1:"},
        {"the line's name", "name Klom Hi!\n", "l.txt:1:"},
        {"a family's size", "A Klom Hi!\nsize Klom Hi!\n", "l.txt:2:"},
        {"the header's reader of a line's name", "nameOf Klom Hi!\n", "l.txt:1:"},
        {"a field of <sys/stat.h> that is a macro", "A Klom Hi!\nst_mtime Klom Hi!\n", "l.txt:2:"},
        {"a field of <signal.h> that is a macro", "sa_handler Klom Hi!\n", "l.txt:1:"},
        {"a macro of a library's header (box2d's)", "b2_pi Klom Hi!\n", "l.txt:1:"},
    };
    const std::set<std::string> macros = systemMacros();
    ASSERT_TRUE(macros.count("st_mtime") && macros.count("sa_handler") && macros.count("b2_pi"))
        << "the build lists no macros of the system's or the libraries' headers";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            writer::parseVoiceLines(c.source, "l.txt", kSpeakers, macros);
            ADD_FAILURE() << "accepted";
        } catch (const writer::SourceError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
            // The message names the line it refuses.
            const std::string source = c.source;
            const std::size_t at = source.rfind('\n', source.size() - 2);
            const std::string refused = source.substr(at == std::string::npos ? 0 : at + 1);
            EXPECT_NE(std::string(e.what()).find(refused.substr(0, refused.find_first_of(" \n"))), std::string::npos)
                << e.what();
        }
    }
}

// effects.txt and tunes.txt: a name that is no constant's, or a stem
// (the name without its extension) named twice, with the same extension or
// the other, is refused naming the file and line.
TEST(VoiceLinesTool, AnEffectOrTuneNamedTwiceOrNamedAsAMacroNamesItsFileAndLine)
{
    using Parse = std::function<std::vector<std::string>(const std::string&, const std::set<std::string>&)>;
    const Parse effects = [](const std::string& text, const std::set<std::string>& macros) {
        return writer::parseVoiceQueueEffects(text, "e.txt", macros);
    };
    const Parse tunes = [](const std::string& text, const std::set<std::string>& macros) {
        return writer::parseTunes(text, "t.txt", macros);
    };
    const struct {
        const char* name;
        const Parse& parse;
        const char* source;
        const char* where;
    } cases[] = {
        {"an effect twice", effects, "Tap.ogg synth 0.1 sine 440\n# again\nTap.ogg synth 0.2 sine 880\n", "e.txt:3:"},
        {"an effect's stem as .ogg and .wav", effects, "Tap.wav synth 0.1 sine 440\nTap.ogg synth 0.1 sine 440\n",
         "e.txt:2:"},
        {"an effect named as a system macro", effects, "st_mtime.ogg synth 0.1 sine 440\n", "e.txt:1:"},
        {"an effect named as an effect's member", effects, "name.wav synth 0.1 sine 440\n", "e.txt:1:"},
        {"an effect that is no identifier", effects, "Tap-Tap.ogg synth 0.1 sine 440\n", "e.txt:1:"},
        {"a tune twice", tunes, "tune A.ogg 120 C4\ntune B.ogg 120 C4\ntune A.ogg 100 D4\n", "t.txt:3:"},
        {"a tune's stem as .wav and .ogg", tunes, "tune A.wav 120 C4\n\ntune A.ogg 120 C4\n", "t.txt:3:"},
        {"a tune named as a system macro", tunes, "tune sa_handler.ogg 120 C4\n", "t.txt:1:"},
        {"a tune named as a keyword", tunes, "tune class.ogg 120 C4\n", "t.txt:1:"},
        {"a tune without an extension", tunes, "tune A 120 C4\n", "t.txt:1:"},
    };
    const std::set<std::string> macros = systemMacros();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.parse(c.source, macros);
            ADD_FAILURE() << "accepted";
        } catch (const writer::SourceError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
        }
    }
    // One stem each, the same words in both files: no clash.
    EXPECT_EQ(effects("Tap.ogg synth 0.1 sine 440\nTock.wav synth 0.1 sine 440\n", macros),
              (std::vector<std::string>{"Tap", "Tock.wav"}));
    EXPECT_EQ(tunes("tune Tap.ogg 120 C4\ntune Tock.wav 120 C4\n", macros),
              (std::vector<std::string>{"Tap.ogg", "Tock.wav"}));
}

// The headers whose macros are refused (tools/mkvoicelines/SystemHeaders.h)
// hold every header the sources that see the voice lines include with <...>:
// the title's, its engine's and the host bridge's. A macro of one left out
// would pass as a name.
TEST(VoiceLinesTool, TheHeadersWhoseMacrosAreRefusedHoldEveryHeaderTheTitlesSourcesInclude)
{
    const std::filesystem::path root = GLYPHMILL_SOURCE_DIR;
    const std::string listed = textOf(root / "tools/mkvoicelines/SystemHeaders.h");
    ASSERT_FALSE(listed.empty());
    std::set<std::string> missing;
    for (const char* folder : {"game", "libraries", "host"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file()) continue;
            std::istringstream lines(textOf(entry.path()));
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("#include <", 0) != 0) continue;
                const std::string header = line.substr(10, line.find('>') - 10);
                if (header != "vo/Lines.h" && listed.find("#include <" + header + ">") == std::string::npos)
                    missing.insert(header);
            }
        }
    EXPECT_EQ(missing, std::set<std::string>{});
}

// Numbers that are no family's: the steps of a conversation numbered across
// its speakers, lines kept by the same numbers in two sets (a micromod's name
// and description), and a set that does not start with a line 1 and a line 2.
TEST(VoiceLinesTool, AGapThatASiblingSetExplainsOrASetWithNoFirstTwoLinesIsNoFamilyGap)
{
    const std::vector<writer::VoiceLineEntry> lines =
        writer::parseVoiceLines("Talk_Nubbo_1 Nubbo One.\nTalk_Nubbo_2 Nubbo Two.\nTalk_Klom_3 Klom Three.\n"
                                "Talk_Nubbo_4 Nubbo Four.\n"
                                "Mod_Nar_Name_1 Nar A.\nMod_Nar_Name_2 Nar B.\nMod_Nar_Name_5 Nar E.\n"
                                "Mod_Nar_Say_1 Nar A.\nMod_Nar_Say_2 Nar B.\nMod_Nar_Say_5 Nar E.\n"
                                "Step_1 Klom One.\nStep_3 Klom Three.\n",
                                "l.txt", kSpeakers);
    EXPECT_EQ(lines.size(), 12u);
    const std::string header = writer::voiceLinesHeader(lines, {});
    for (const char* none : {"family::Talk_Nubbo_ ", "family::Mod_Nar_Name_ ", "family::Step_ "})
        EXPECT_EQ(header.find(none), std::string::npos) << none;
}

TEST(VoiceLinesTool, EachLineIsAConstantOfItsSpeakersTypeAndEachGaplessFamilyATable)
{
    const std::string header =
        writer::voiceLinesHeader(writer::parseVoiceLines("Global_Klom_Hi Klom Hi there!\n"
                                                         "Sing_Along Nubbo+Fennet La la la.\n"
                                                         "Pass_1 Nubbo One.\nPass_2 Nubbo Two.\n"
                                                         "Gap_1 Nar One.\nGap_3 Nar Three.\n",
                                                         "l.txt", kSpeakers),
                                 {"Global_Stinger_Success", "Global_SFX_Meter_Drain.wav"}, {"VX_Music.ogg"});
    for (const char* expected : {
             "struct Global_Klom_Hi : VoiceLine<voice::Klom> {",
             "consteval Global_Klom_Hi() : VoiceLine(Lines::makeLine<voice::Klom>(\"Global_Klom_Hi\")) {}",
             "inline constexpr line::Global_Klom_Hi Global_Klom_Hi;",
             "struct Sing_Along : VoiceLine<voice::Chorus<voice::Nubbo, voice::Fennet>> {",
             "struct Pass_ : VoiceFamily<voice::Nubbo, 2> {",
             "consteval Pass_() : VoiceFamily(Lines::makeFamily<voice::Nubbo, 2>({\"Pass_1\", \"Pass_2\"})) {}",
             "inline constexpr family::Pass_ Pass_;",
             "struct Global_Stinger_Success : Effect {",
             "consteval Global_Stinger_Success() : Effect(Lines::makeEffect(\"Global_Stinger_Success\")) {}",
             "inline constexpr effect::Global_Stinger_Success Global_Stinger_Success;",
             "consteval Global_SFX_Meter_Drain() : Effect(Lines::makeEffect(\"Global_SFX_Meter_Drain.wav\")) {}",
             "inline constexpr effect::Global_SFX_Meter_Drain Global_SFX_Meter_Drain;",
             "consteval VX_Music() : Tune(Lines::makeTune(\"VX_Music.ogg\")) {}",
             "inline constexpr tune::VX_Music VX_Music;",
             // Only the types above may use the maker.
             "    friend struct line::Global_Klom_Hi;\n",
             "    friend struct family::Pass_;\n",
             "    friend struct effect::Global_SFX_Meter_Drain;\n",
             "    friend struct tune::VX_Music;\n",
         })
        EXPECT_NE(header.find(expected), std::string::npos) << expected << "\nin:\n" << header;
    EXPECT_EQ(header.find("family::Gap_"), std::string::npos) << "a set without a line 2 is no table to pick from";
}

} // namespace voice_lines_tool_test
