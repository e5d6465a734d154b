// Lines said at a fixed moment of a machine, of the hub or of a conversation
// match what the child sees and can do at that moment (data/audio/lines.txt,
// said into the built voices): praise and requests for things not yet on the
// screen, for a tap where only a held stylus works, or for a pull where a tap
// works, leave a young child lost. And Klomper talks as a cheerful friend
// talks to a four-year-old, in the short forms of speech.

#include "BuiltData.h"
#include "support/VoiceScript.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace voice_moments_test {

namespace {

// The words of one voice line of lines.txt, in lower case; empty when there
// is no such line.
std::string wordsOf(const std::string& name)
{
    const testsupport::ScriptLine* line = testsupport::scriptLine(name);
    std::string said = line ? line->words : std::string();
    for (char& c : said)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return said;
}

struct Moment {
    const char* line;
    const char* says;    // words the line must hold
    const char* notSays; // words it must not hold (what it said before), "|" between several
    const char* when;
};

std::vector<std::string> alternatives(const std::string& words)
{
    std::vector<std::string> out;
    std::istringstream in(words);
    for (std::string one; std::getline(in, one, '|');)
        out.push_back(one);
    return out;
}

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
    // The ball machine's quiz: a picture is selected and the purple button
    // sends it as the answer (the monitor repeats the sound). Its cart scene
    // comes after the first ball fell past a board with no cart, and the
    // launcher stays off until the scene has ended.
    {"PW_Fennet_TapPurple", "purple button to choose", "sound again", "a picture is selected"},
    {"PW_Fennet_Tut_Catch_1", "fell", "you got balls|launcher", "the first ball fell uncaught"},
    // The cart scene's last two lines, one job each: the cart follows the held
    // stylus, then "Launch the next ball!". A returning child's greeting
    // answers Klomper's hello by the name every other line gives the machine.
    {"PW_Nar_Tut_Catch_3", "hold your stylus down", "catch the balls|where the cart", "the cart is on the board"},
    {"PW_Welcome_2_A", "ball machine", "pinwhirl", "after Klomper's \"hi, fennet!\""},
    // The word machine's hammer lines come before Klomper has turned into
    // the hammer and before the word is made.
    {"TW_Klom_Tut_Hammer_2", "turn into a hammer", "thump|new word", "before the hammer shows"},
    {"TW_Klom_Tut_Hammer_3", "tap me", "thump|new word", "before the hammer shows"},
    {"TW_Klom_Hammer", "comes the hammer", "thump", "before the hammer shows"},
    // The fifteen-letter talk: after "Really? Wow!", a question that
    // "Of course you can!" answers.
    {"Learn15_Klomper_4", "can i ", "wow", "between \"really? wow!\" and \"of course you can!\""},
    {"Learn15_Nubbo_5", "of course you can", "will", "the answer to Klomper's question"},
    // A host touched in the hub says hello: the child goes in through the
    // machine's door, and only then.
    {"Factory_Nubbo_Vaultrix_Yes", "tap on my machine", "go in|come on in", "the free hub, nothing goes in"},
    {"Factory_Fennet_Pinwhirl_Yes", "tap on my machine", "go in|come on in", "the free hub, nothing goes in"},
    {"Factory_Fennet_Thumpwick_Yes", "tap on my machine", "go in|come on in", "the free hub, nothing goes in"},
    // The tracing machine's introduction ends before its letter and green
    // dot show, the demonstration stylus drawing the first stroke; the
    // narrator's prompt, when the child waits, asks for the green dot.
    {"SB_Nubbo_Start_1", "watch the stylus", "green dot", "before the tutorial's letter shows"},
    // The tracing machine's stroke tutorial comes after the first of its
    // letter's two strokes, before the second, the belt and the small
    // letter: the visit is not finished. Klomper's last line back from the letter line
    // comes before the walking lesson of a first letter, and his line when
    // the meter is full before that letter is made. The line fills no meter.
    {"SB_Tut_Klom_NextStroke_5", "one more line", "painted a letter|whole|finished|done",
     "the tutorial letter's first stroke painted"},
    {"LAL_Return_Klom_3_A", "next one", "another one|let's do", "back from the letter line, before the walking lesson"},
    {"LAL_Return_Klom_3_B", "letters", "next one", "the meter full, before its letter is made"},
    {"LAL_Return_Klom_3_C", "letter", "meter", "back from the letter line, which fills no meter"},
    // The catching machine's first visit ends in free play with the hub,
    // not a score; its next round asks the tutorial's T again; the tracing
    // machine's next letter in free play is on level 3 the other case of the
    // letter just painted; the ball machine's next quiz in free play can ask
    // the letter just asked.
    {"Global_Nubbo_HowYouDid", "thanks", "how you did", "the first visit's end, before the hub"},
    {"VX_Nubbo_NewLetter_1", "next letter", "new letter", "the tutorial's next round, T again"},
    {"SB_Nubbo_NewLetter_1", "one more", "next letter|new letter", "free play's next letter, maybe its other case"},
    {"SB_Nubbo_NewLetter_3", "paint again", "next letter|new letter", "free play's next letter, maybe its other case"},
    // A missed round of the catching machine has Nubbo encourage, and a visit
    // with a missed round ends with another of the same lines: each cheers
    // the child on, none consoles, so two in a row do not console twice.
    {"Global_Nubbo_NextTime_1", "getting closer", "good try|nice try|okay", "a missed round, then the visit's end"},
    {"Global_Nubbo_NextTime_2", "keep practicing", "good try|nice try|okay", "a missed round, then the visit's end"},
    {"Global_Nubbo_NextTime_3", "keep going", "good try|nice try|okay|soon", "a missed round, then the visit's end"},
    {"PW_Fennet_NewLetter_1", "picture", "new sound", "the next quiz, maybe of the same letter"},
    {"PW_Fennet_NewLetter_3", "next one", "next sound", "the next quiz, maybe of the same letter"},
    // The letter reveal's switch answers a tap.
    {"Dedave_Bront_MachineOn", "tap the switch", "pull", "the switch waits for a tap"},
    {"Dedave_Bront_ChooseLetter_1", "tap the switch", "pull", "the switch waits for a tap"},
    // Klomper's cry in the smoke comes after his opening "I can't wait to
    // see it!" in one reveal in seven.
    {"Global_Klom_CantWait", "happening", "can't wait", "in the smoke, after \"i can't wait to see it!\""},
};

// What speech says short ("I'll", "it's", "there's") when a word follows
// ("Here it is." stays long).
constexpr const char* kLongForms[] = {"i will ",  "it is ",  "there is ", "i am ",    "let us ",
                                      "we will ", "we are ", "you will ", "that is ", "do not "};

} // namespace

TEST(VoiceMoments, EachLineFitsWhatTheChildSeesWhenItIsSaid)
{
    ASSERT_TRUE(datatest::builtData());
    for (const Moment& m : kMoments) {
        const std::string said = wordsOf(m.line);
        ASSERT_FALSE(said.empty()) << m.line;
        EXPECT_TRUE(std::filesystem::exists(datatest::installDir() + "/audio/" + m.line + ".ogg"))
            << m.line << " is said in the built data";
        EXPECT_NE(std::string::npos, said.find(m.says)) << m.line << " (" << m.when << "): \"" << said << "\"";
        for (const std::string& old : alternatives(m.notSays))
            EXPECT_EQ(std::string::npos, said.find(old)) << m.line << " (" << m.when << "): \"" << said << "\"";
    }
}

// Every line of Klomper's says "I'll", "it's", "there's" as a friend says
// them: the long forms are a grown-up reading aloud.
TEST(VoiceMoments, KlomperSpeaksInTheShortFormsOfSpeech)
{
    int lines = 0;
    for (const testsupport::ScriptLine& line : testsupport::scriptLines()) {
        if (!testsupport::speaksIn(line, "Klom")) continue;
        ++lines;
        const std::string& name = line.name;
        const std::string said = " " + wordsOf(name);
        for (const char* longForm : kLongForms)
            EXPECT_EQ(std::string::npos, said.find(std::string(" ") + longForm)) << name << ": \"" << said << "\"";
    }
    EXPECT_GT(lines, 80) << "Klomper's lines were found";
}

} // namespace voice_moments_test
