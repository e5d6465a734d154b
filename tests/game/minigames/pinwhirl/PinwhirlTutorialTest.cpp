// The ball machine's first visit, played by a pen as a child plays it: the
// tutorial's lines in their order with the machine buttons dead until the
// lines hand them over, the stylus pointing the way, the right answer's lines,
// and the scene in which Klomper becomes the cart after the first ball, with
// the launcher held until its last line.

#include "PinwhirlFixture.h"

#include <string>
#include <vector>

#include "game/foundation/Letters.h"

namespace pinwhirl_tutorial_test {

namespace {

using game::Pinwhirl;

class PinwhirlTutorial : public pinwhirltest::PinwhirlLoop {
protected:
    static bool touchable(const dslib::Object* o) { return o && o->hasFlag(dslib::Object::FLAG_TOUCHABLE); }
    static bool anyMachineButtonTouchable(Pinwhirl& m)
    {
        for (unsigned id : {2u, 9u, 10u, 11u, 12u})
            if (touchable(m.getObject(m.getButtonName(id)))) return true;
        return false;
    }
    static std::string name(unsigned letter) { return game::getLetterSoundFileWithoutExtension(letter, 0, 3); }
    static std::string sound(unsigned letter) { return game::getLetterSoundFileWithoutExtension(letter, 1, 3); }
};

TEST_F(PinwhirlTutorial, TheFirstVisitTeachesThePicturesTheLauncherAndTheCart)
{
    ASSERT_FALSE(m_save->isPinwhirlTutorialComplete());
    const std::size_t start = audioLog().size();
    Pinwhirl* m = enter(true);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->isTutorialComplete());
    EXPECT_TRUE(m->klomper.isVisible()) << "Klomper stands beside the machine";
    EXPECT_FALSE(m->catcherBack->isVisible());

    // The lines up to the first quiz; no machine button takes a touch until
    // the quiz's own lines are done.
    bool deadWhileSpeaking = true;
    ASSERT_TRUE(runUntil([&] {
        if (game::the.cutscene->isPlaying()) deadWhileSpeaking = deadWhileSpeaking && !anyMachineButtonTouchable(*m);
        return m->mode == Pinwhirl::MODE_QUIZ && quiet();
    }));
    EXPECT_TRUE(deadWhileSpeaking);
    EXPECT_TRUE(anyMachineButtonTouchable(*m));
    const unsigned letter = m->letter;
    EXPECT_EQ(voiceLinesOf(soundsStartedSince(start)),
              (std::vector<std::string>{
                  "Global_Fennet_HiKlomper", "PW_Welcome_2_B", "PW_Klom_Tut_Welcome_3", "PW_Fennet_Tut_Welcome_4",
                  "Global_Klom_Wow", "PW_Klom_Tut_LearnSound_1", "PW_Fennet_Tut_LearnSound_2", "Global_Fennet_Snd_T",
                  "PW_Klom_Tut_LearnSound_4", "PW_Klom_Tut_Pictures_1", "PW_Fennet_Tut_Pictures_2",
                  "PW_Fennet_Tut_Pictures_3", name(letter), name(letter), "PW_Fennet_MakesTheSound", sound(letter)}));
    // The stylus points at the right picture.
    dslib::NewSpriteObject* stylus = m->tutorialStylus.getSprite();
    ASSERT_NE(stylus, nullptr);
    EXPECT_TRUE(stylus->isVisible());
    EXPECT_EQ(stylus->getAbsPosition().x.toInt(),
              m->quizButtons[int(m->correctIndex)].button->getAbsPosition().x.toInt());

    // The right picture: its word, then the line that asks for the purple button.
    std::size_t mark = audioLog().size();
    tap(m->quizButtons[int(m->correctIndex)].button);
    ASSERT_TRUE(runUntil([&] { return quiet(); }));
    EXPECT_EQ(voiceLinesOf(soundsStartedSince(mark)), (std::vector<std::string>{"PW_Fennet_TapPurple"}));
    EXPECT_EQ(stylus->getAbsPosition().y.toInt(), m->confirmButton->getAbsPosition().y.toInt() - 20);

    // Confirmed: the balls are loaded, and the launcher waits for the lines.
    mark = audioLog().size();
    tap(m->confirmButton);
    ASSERT_EQ(m->mode, Pinwhirl::MODE_BALL_PLAY);
    EXPECT_EQ(m->storedBalls, 3);
    bool launcherHeld = true;
    ASSERT_TRUE(runUntil([&] {
        if (game::the.cutscene->isPlaying()) launcherHeld = launcherHeld && !touchable(m->launcherButton);
        return quiet();
    }));
    EXPECT_TRUE(launcherHeld);
    EXPECT_TRUE(touchable(m->launcherButton));
    EXPECT_EQ(voiceLinesOf(soundsStartedSince(mark)),
              (std::vector<std::string>{"Global_Klom_IGetIt", "Global_Fennet_WayToGo", "PW_Fennet_Start_1",
                                        "Global_Klom_Wow", "PW_Fennet_Start_2"}));

    // The first ball: with Klomper beside the machine nothing catches it.
    tap(m->launcherButton);
    ASSERT_EQ(m->storedBalls, 2);
    ASSERT_EQ(m->physicsWorld->getNumBallsInPlay(), 1);
    mark = audioLog().size();
    // The launcher rests from the first launch until the cart scene's last
    // line: tapping it while the ball flies or while the scene plays fires nothing.
    bool launches = false;
    int frames = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            if (++frames % 10 == 0) {
                tap(m->launcherButton);
                launches = launches || m->storedBalls != 2;
            }
            return m->physicsWorld->getNumBallsInPlay() == 0;
        },
        2000));
    EXPECT_GT(frames, 30) << "the ball flew long enough to try the launcher";

    // Klomper becomes the cart.
    ASSERT_TRUE(runUntil(
        [&] {
            const std::vector<std::string> lines = voiceLinesOf(soundsStartedSince(mark));
            const bool lastSaid = !lines.empty() && lines.back() == "PW_Fennet_LaunchNext";
            if (!lastSaid && game::the.cutscene->isPlaying()) {
                tap(m->launcherButton);
                launches = launches || m->storedBalls != 2;
            }
            return lastSaid && quiet();
        },
        2000));
    EXPECT_FALSE(launches) << "the launcher fired before the cart scene's end";
    // (A gold pin that the ball hit has Fennet say the letter's sound first.)
    std::vector<std::string> scene = voiceLinesOf(soundsStartedSince(mark));
    scene.erase(scene.begin(), scene.begin() + std::ptrdiff_t(pinwhirltest::find(scene, "PW_Fennet_Tut_Catch_1", 0)));
    EXPECT_EQ(scene, (std::vector<std::string>{"PW_Fennet_Tut_Catch_1", "PW_Klom_Tut_Catch_2", "PW_Nar_Tut_Catch_3",
                                               "PW_Fennet_LaunchNext"}));
    EXPECT_NE(pinwhirltest::find(soundsStartedSince(mark), "Global_SFX_Klom_Transform", 0),
              soundsStartedSince(mark).size());
    EXPECT_FALSE(m->klomper.isVisible());
    EXPECT_TRUE(m->catcherBack->isVisible());
    EXPECT_TRUE(m->isTutorialComplete());
    EXPECT_FALSE(m_save->isPinwhirlTutorialComplete()) << "the record is written only at the visit's end";
    tap(m->launcherButton);
    EXPECT_EQ(m->storedBalls, 1);
}

} // namespace

} // namespace pinwhirl_tutorial_test
