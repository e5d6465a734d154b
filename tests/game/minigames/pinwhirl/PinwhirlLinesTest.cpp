// The ball machine's spoken lines, heard through the platform's audio log:
// what the board queues when its last gold pin falls is spoken in full and in
// order before the next quiz's lines.

#include "PinwhirlFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pinwhirl_lines_test {

namespace {

using pinwhirltest::find;

class PinwhirlLines : public pinwhirltest::PinwhirlLoop {
protected:
    // The title's own voice files, with their real lengths.
    PinwhirlLines() : PinwhirlLoop(true) {}
    void SetUp() override
    {
        PinwhirlLoop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_save->setPinwhirlTutorialComplete();
    }
};

TEST_F(PinwhirlLines, TheLastGoldPinsCheerAndPraiseAreSpokenBeforeTheNextQuiz)
{
    game().setGameState(game::PinwhirlState::ID, {}, true);
    ASSERT_TRUE(runUntilState(game::PinwhirlState::ID, 300));
    auto* state = dynamic_cast<game::PinwhirlState*>(game().getCurrentGameState());
    ASSERT_NE(state, nullptr);
    game::Pinwhirl& m = state->getMachine();
    for (int f = 0; f < 3000 && !(m.mode == game::Pinwhirl::MODE_QUIZ && quiet()); ++f)
        frame();
    ASSERT_EQ(m.mode, game::Pinwhirl::MODE_QUIZ);
    ASSERT_TRUE(quiet());

    // A right answer loads the balls; its praise is spoken.
    m.correctAnswer(m.correctIndex);
    for (int f = 0; f < 3000 && !quiet(); ++f)
        frame();
    ASSERT_EQ(m.mode, game::Pinwhirl::MODE_BALL_PLAY);
    ASSERT_TRUE(quiet());

    // One ball flies; on its way it hits the board's last gold pin, which is
    // also its last destructible one: the board calls the machine as its
    // frame does (points, the pin's letter, confetti, the store emptied),
    // and when the pin's light has gone out, that the board is cleared.
    m.launchBall();
    ASSERT_TRUE(m.physicsWorld);
    ASSERT_EQ(m.physicsWorld->getNumBallsInPlay(), 1);
    const std::size_t mark = audioLog().size();
    frame();
    m.receivePoints(m.catcherBack->getPosition());
    m.hitKeyPin();
    m.dropConfetti();
    m.adjustStoredBallsBy(-4);
    for (int f = 0; f < 20; ++f)
        frame();
    m.pinsAllCleared();

    // The ball leaves the board, the round's balls are spent and the next
    // quiz follows once everything queued has been said.
    for (int f = 0; f < 20000 && !(m.mode == game::Pinwhirl::MODE_QUIZ && m.pictureSelected == false && quiet() &&
                                   m.physicsWorld->getNumBallsInPlay() == 0 && m.storedBalls == 0);
         ++f)
        frame();
    for (int f = 0; f < 20000 && !quiet(); ++f)
        frame();
    const std::vector<std::string> heard = soundsStartedSince(mark);
    std::string all;
    for (const std::string& file : heard)
        all += file + " ";
    SCOPED_TRACE(all);

    // In order: the cheer, the praise, the new letter's announcement, the new
    // pictures' sound and the pictures' question for the new letter: X's
    // pictures (box, fox) end with its sound, every other letter's start
    // with theirs. The new letter is drawn at random, so the question is
    // the one its pictures call for.
    const std::size_t cheer = find(heard, "Cheer_ResultScreen", 0);
    ASSERT_LT(cheer, heard.size());
    std::size_t praise = heard.size();
    for (const vo::VoiceLine<vo::voice::Fennet>& line : game::FENNET_CONGRATS_VO)
        praise = std::min(praise, find(heard, line.name(), cheer));
    ASSERT_LT(praise, heard.size());
    const std::size_t announced = find(heard, "PW_Fennet_NewLetter_", praise);
    ASSERT_LT(announced, heard.size());
    const std::size_t pictures = find(heard, "PW_SFX_NewImages", announced);
    ASSERT_LT(pictures, heard.size());
    const bool endsWithTheSound = m.letter % 26 == 'x' - 'a';
    const char* question = endsWithTheSound ? "PW_Fennet_Pictures_End" : "PW_Fennet_Tut_Pictures_3";
    const char* other = endsWithTheSound ? "PW_Fennet_Tut_Pictures_3" : "PW_Fennet_Pictures_End";
    SCOPED_TRACE(std::string("the new letter: ") + char('A' + m.letter % 26));
    EXPECT_LT(find(heard, question, pictures), heard.size());
    EXPECT_EQ(find(heard, other, pictures), heard.size());
}

} // namespace

} // namespace pinwhirl_lines_test
