// An assembly-line run from the hub to the letter it teaches, a scripted
// headless run of apphost. The line's position lives only in the running
// title (the machines entered and the stars travel from state to state), so
// the run starts at the hub from a save and plays the whole line: a child in
// the first grade of the range gets the first assembly level, two machines
// of one round each.
#include "TitlePaths.h"

namespace assembly_line_test {

namespace {

using namespace e2e;

class AssemblyLine : public ::testing::Test {
protected:
    testsupport::TempDir m_folder{"glyphmill-assembly-line"};
};

// The line's taps and their refreshes (support/AssemblyLineScript.h); the
// screens the run is compared at.
using namespace testsupport::line;
constexpr int kFirstResults = 3500;
constexpr int kPicturesShown = 4480;
constexpr int kLastResults = 5800;
// With both stars the line ends in the alphabet book, where the learned
// letter wakes and its page sings it; then the letter reveal: the machine's
// switch confirms the letter on its screen, and brushing the smoke away
// reveals it before the hub.
constexpr int kBookShown = 6100;
constexpr int kRevealShown = 6980;
constexpr int kSmoke = kScrubFrom + 80;

// Both machines of the first assembly level are played to their star; the
// results screen follows each, and the second leads to the alphabet book,
// where the learned letter wakes, then to the letter reveal and the hub. The
// usage log has the line's one ActivityStart and, at the end of the line, its
// ActivityExit; rounds on the line leave no answer records.
TEST_F(AssemblyLine, BothMachinesWinTheirStarsAndTheLearnedLetterIsRevealedBeforeTheHub)
{
    ScriptedRun run;
    run.dir = m_folder.path() / "line";
    ASSERT_TRUE(setUpWholeLine(run));
    run.every = 20;
    run.run();
    ASSERT_EQ(0, run.result.status) << run.result.output;

    constexpr int kBadPixels = 320 * 240 / 25; // pixels that may differ from a golden
    EXPECT_TRUE(shotMatches(run, kBrontAt - 20, "line_hub.png", kBadPixels)) << "Bront at the hub";
    EXPECT_TRUE(shotMatches(run, kTickAt - 100, "line_letter_offer.png", kBadPixels)) << "the line's letter";
    EXPECT_TRUE(shotMatches(run, kFirstTargetAt, "line_vaultrix_letters.png", kBadPixels, {}, kBlock * kBlock))
        << "the letters blown";
    EXPECT_TRUE(shotMatches(run, kFirstResults, "line_results_vaultrix.png", kBadPixels)) << "the first star";
    EXPECT_TRUE(shotMatches(run, kPicturesShown, "line_pinwhirl.png", kBadPixels)) << "the last machine";
    EXPECT_TRUE(shotMatches(run, kLastResults, "line_results_pinwhirl.png", kBadPixels)) << "both stars";
    EXPECT_TRUE(shotMatches(run, kBookShown, "line_book.png", kBadPixels)) << "the learned letter wakes";
    testsupport::Image washed;
    ASSERT_TRUE(testsupport::readPng(run.shot(kBookShown).string(), washed));
    EXPECT_TRUE(evenlyWashed(washed)) << "the page darkened round the learned letter";
    // The switch lights once Bront has said the letter's name and sound: when,
    // depends on the voices' lengths, so the picture leaves it out.
    EXPECT_TRUE(shotMatches(run, kRevealShown, "line_reveal.png", kBadPixels, Rect{132, 146, 56, 46}))
        << "the letter on the machine";
    EXPECT_TRUE(shotMatches(run, kSmoke, "line_reveal_smoke.png", kBadPixels, {}, kBlock * kBlock))
        << "the smoke brushed away";
    testsupport::Image stage;
    ASSERT_TRUE(testsupport::readPng(run.shot(kSmoke).string(), stage));
    const Glow glow = revealGlow(stage);
    EXPECT_GT(glow.pixels, 20000) << "the glow behind the companion";
    EXPECT_EQ(0, glow.onTheEdge) << "the glow is whole on the screen";
    EXPECT_TRUE(shotMatches(run, kHubAgain, "line_hub_again.png", kBadPixels)) << "the hub again";

    const std::vector<std::string> usage = run.usage();
    const std::vector<std::string> starts = timelessRecords(usage, "ActivityStart");
    ASSERT_EQ(1u, starts.size()) << run.result.output;
    EXPECT_EQ("{\"record\":\"ActivityStart\",\"activity\":\"AL\",\"mode\":\"\",\"level\":\"1\"}", starts[0]);
    const std::vector<std::string> exits = timelessRecords(usage, "ActivityExit");
    ASSERT_EQ(1u, exits.size());
    EXPECT_EQ("{\"record\":\"ActivityExit\",\"score\":0,\"exitCode\":1}", exits[0]) << "the line finished";
    EXPECT_TRUE(timelessRecords(usage, "CorrectAnswer").empty());
    EXPECT_TRUE(timelessRecords(usage, "WrongAnswer").empty());

    const std::vector<std::string> audio = run.audio();
    const int vaultrix = firstStart(audio, "VX_Music");
    const int firstCheer = firstStart(audio, "Results_Congrats_VX", vaultrix);
    const int pinwhirl = firstStart(audio, "PW_Music", firstCheer);
    const int learned = firstStart(audio, "PW_LAL_Fennet_Learned", pinwhirl);
    const int lastCheer = firstStart(audio, "Results_Congrats_PW", learned);
    const int book = firstStart(audio, "AB_Bront_GotLetter", lastCheer);
    const int song = firstStart(audio, "Music_ZORVA_T", book);
    const int confirmed = firstStart(audio, "Dedave_SFX_LetterConfirm", song);
    const int revealed = firstStart(audio, "Dedave_Stinger_Reveal", confirmed);
    EXPECT_NE(-1, vaultrix) << "the catching machine first";
    EXPECT_NE(-1, firstCheer) << "its star on the results";
    EXPECT_NE(-1, pinwhirl) << "then the ball machine";
    EXPECT_NE(-1, learned) << "the letter learned on the last machine";
    EXPECT_NE(-1, lastCheer) << "its star on the results";
    EXPECT_NE(-1, book) << "the book in learned mode after the line";
    EXPECT_NE(-1, song) << "the letter's song on its page";
    EXPECT_NE(-1, confirmed) << "the letter confirmed on the machine";
    EXPECT_NE(-1, revealed) << "the letter revealed";
    EXPECT_NE(-1, firstStart(audio, "Global_Nar_Ltr_T", revealed)) << "and named";
    EXPECT_NE(-1, firstStart(audio, "Global_Mus_Factory", revealed)) << "the hub's music again";
}

} // namespace

} // namespace assembly_line_test
