// The voice lines' constants (mkvoicelines): a malformed line of lines.txt,
// or a numbered family said by more than one speaker, fails the build naming
// the file and line; each line becomes a constant of its speaker's type.

#include "lib/SourceText.h"
#include "lib/VoiceLineSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voice_lines_tool_test {

namespace {

const std::vector<std::string> kSpeakers = {"Nar", "Klom", "Nubbo", "Fennet"};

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            writer::parseVoiceLines(c.source, "l.txt", kSpeakers);
            ADD_FAILURE() << "accepted";
        } catch (const writer::SourceError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
        }
    }
}

TEST(VoiceLinesTool, EachLineIsAConstantOfItsSpeakersTypeAndEachGaplessFamilyATable)
{
    const std::string header = writer::voiceLinesHeader(writer::parseVoiceLines("Global_Klom_Hi Klom Hi there!\n"
                                                                                "Sing_Along Nubbo+Fennet La la la.\n"
                                                                                "Pass_1 Nubbo One.\nPass_2 Nubbo Two.\n"
                                                                                "Gap_1 Nar One.\nGap_3 Nar Three.\n",
                                                                                "l.txt", kSpeakers),
                                                        {"Global_Stinger_Success", "Global_SFX_Meter_Drain.wav"});
    for (const char* expected : {
             "struct Global_Klom_Hi : VoiceLine<voice::Klom> {",
             "inline constexpr line::Global_Klom_Hi Global_Klom_Hi;",
             "struct Sing_Along : VoiceLine<voice::Chorus<voice::Nubbo, voice::Fennet>> {",
             "inline constexpr VoiceFamily<voice::Nubbo, 2> Pass_{{\"Pass_1\", \"Pass_2\"}};",
             "struct Global_Stinger_Success : Effect {",
             "consteval Global_Stinger_Success() : Effect(\"Global_Stinger_Success\") {}",
             "inline constexpr effect::Global_Stinger_Success Global_Stinger_Success;",
             "consteval Global_SFX_Meter_Drain() : Effect(\"Global_SFX_Meter_Drain.wav\") {}",
             "inline constexpr effect::Global_SFX_Meter_Drain Global_SFX_Meter_Drain;",
         })
        EXPECT_NE(header.find(expected), std::string::npos) << expected << "\nin:\n" << header;
    EXPECT_EQ(header.find("Gap_{"), std::string::npos) << "a family with a gap is no table to pick from by number";
}

} // namespace voice_lines_tool_test
