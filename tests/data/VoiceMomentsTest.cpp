// Lines said at a fixed moment of a machine or of the hub's walking lesson
// match what the child sees and can do at that moment (data/audio/lines.txt):
// praise and requests for things not yet on the screen, or for a tap where
// only a held stylus works, leave a young child lost.

#include "VoiceLines.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace voice_moments_test {

namespace {

// The words of one voice line of lines.txt, in lower case; empty when there
// is no such line.
std::string wordsOf(const std::string& name)
{
    std::string said = datatest::voiceLineWords(name);
    for (char& c : said)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return said;
}

struct Moment {
    const char* line;
    const char* says;    // words the line must hold
    const char* notSays; // words it must not hold (what it said before)
    const char* when;
};

// The companion walks only while the stylus is held (a hold of 8 frames), so
// every line that teaches walking asks for a hold. The lesson's lines come
// before their pointer shows. The tracing machine's tutorial praises the
// letter before the belt runs; the ball machine's ball-play prompt shows the
// launcher; the catching machine's tutorial always catches T, and on its top
// level the letter to catch is only heard.
constexpr Moment kMoments[] = {
    {"Factory_Bront_Free_Tut_16", "hold", "tap on the pointer", "before the first pointer shows"},
    {"Factory_Bront_Free_Tut_17", "hold", "tap on the pointer", "before the second pointer shows"},
    {"Factory_Nar_MoveLeft_Help", "hold", "tap on", "the lesson waits for a walk left"},
    {"Factory_Nar_MoveRight_Help", "hold", "tap on", "the lesson waits for a walk right"},
    {"Factory_Nar_LAL_Inactive4", "hold", "tap where", "the hub is idle"},
    {"Factory_Nar_LAL_Inactive8", "hold", "tap to walk", "the hub is idle"},
    {"SB_Nubbo_LettersFinish_1", "letter", "tapped them all", "the tutorial's letter is painted, the belt is empty"},
    {"PW_Nar_Start_Help_1", "launcher", "picture", "ball play waits for a launch"},
    {"VX_Nubbo_Tut_Catch", "letter t ", "the letter to catch it", "the tutorial's letter T flies"},
    {"VX_Nubbo_LookForLetter", "listen", "look", "the top level's screen stays dark"},
};

} // namespace

TEST(VoiceMoments, EachLineFitsWhatTheChildSeesWhenItIsSaid)
{
    for (const Moment& m : kMoments) {
        const std::string said = wordsOf(m.line);
        ASSERT_FALSE(said.empty()) << m.line;
        EXPECT_NE(std::string::npos, said.find(m.says)) << m.line << " (" << m.when << "): \"" << said << "\"";
        EXPECT_EQ(std::string::npos, said.find(m.notSays)) << m.line << " (" << m.when << "): \"" << said << "\"";
    }
}

} // namespace voice_moments_test
