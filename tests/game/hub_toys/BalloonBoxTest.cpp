// The balloon box: pop, drop, open, letter; one star per touch, the pop shown
// through before the present drops, and the exact sounds of one play.
#include "ToyFixture.h"

#include "game/hub/BalloonBox.h"

namespace balloon_box_test {

namespace {

using game::BalloonBoxStateHandler;
using toytest::px;
using toytest::StarLog;

constexpr const char* FOLDER = "objects/interactables/balloonBox/";
// A std::string so the art names can be built with +, which two char pointers do not allow.
const std::string FOLDER_NAME = FOLDER;

class BalloonBoxTest : public toytest::ToyTest {
protected:
    void SetUp() override
    {
        ToyTest::SetUp();
        // The pop runs 3 frames of 2 updates once; the others loop.
        art(FOLDER_NAME + "balloon_idle", 0xFF0000FF, 16, 16, 2, 5);
        art(FOLDER_NAME + "balloon_pop", 0xFFFF00FF, 16, 16, 3, 2);
        art(FOLDER_NAME + "present_idle", 0x00FF00FF);
        art(FOLDER_NAME + "present_open", 0x0000FFFF);
        // The tests accept any letter below 26, so each of the 26 glyphs needs its art before a
        // toy is built.
        for (std::uint32_t i = 0; i < 26; ++i)
            art(game::getFullGlyphResourcePath(i, 1) + "_idle_up", 0xFFFFFFFF, 8, 8, 2, 4);
        // With the view's corner here, the record's (620, 140) shows at screen (520, 100), where
        // the first star is expected.
        table.camera2D->m_topLeft = px(100, 40);
    }
    // The present lands: the floor stops its fall.
    static void land(game::BalloonBox& box)
    {
        // Both go together: gravity left on would pull the box down again, and the speed set by
        // the test would keep it moving. The state itself is left to the box's next frame.
        box.setWorldFlag(dslib::GameObject::WF_GRAVITY, false);
        box.setVelocity(dslib::basic_sVector<int>());
    }
    dslib::SpawnObject record{170, 620, 140, nullptr};
};

TEST_F(BalloonBoxTest, OnePlayPaysThreeStarsAndPlaysItsSoundsInOrder)
{
    game::BalloonBoxInteractable toy(&record, FOLDER);
    game::BalloonBox& box = toy.getBox();
    BalloonBoxStateHandler& h = box.getHandler();
    StarLog stars;
    EXPECT_EQ(h.getCurrentState(), 0u);
    // An effect may still be queued or already running, so both lists are added up.
    EXPECT_EQ(box.getRunningEffects().size() + box.getQueuedEffects().size(), 1u) << "the bob";
    EXPECT_LT(h.getLetter(), 26u);

    press(box);
    frame();
    EXPECT_EQ(h.getCurrentState(), 1u);
    EXPECT_TRUE(box.getRunningEffects().empty() && box.getQueuedEffects().empty()) << "the bob stopped";
    ASSERT_EQ(stars.events.size(), 1u);
    EXPECT_EQ(stars.events[0].position, px(520, 100));
    // The touch stays down through the whole pop, which is what gives the star count after the
    // loop its meaning.
    hold(box);

    // The pop plays through (6 updates) before the present drops.
    int popFrames = 0;
    // The cap of 20 turns a pop that never ends into a failed check instead of an endless loop.
    while (h.getCurrentState() == 1 && popFrames < 20) {
        frame();
        ++popFrames;
    }
    // The pop lasts 3 x 2 = 6 updates and one frame has run already, so a count from 3 to 7 leaves
    // a little slack but rules out a skipped pop.
    EXPECT_GE(popFrames, 3);
    EXPECT_LE(popFrames, 7);
    EXPECT_EQ(h.getCurrentState(), 2u);
    EXPECT_TRUE(box.getWorldFlags() & dslib::GameObject::WF_GRAVITY);
    EXPECT_EQ(stars.events.size(), 1u) << "a held touch pays once";

    // Falling: touches are ignored.
    release(box);
    // The test supplies the fall speed itself, so the press that follows surely meets a moving
    // box.
    box.setVelocity(px(0, 3));
    press(box);
    frame();
    EXPECT_EQ(h.getCurrentState(), 2u);
    land(box);
    hold(box);
    frame();
    EXPECT_EQ(h.getCurrentState(), 2u) << "a touch that began in the fall is no new touch";
    // The box gets a frame with the pen up, so the next press counts as a new touch.
    release(box);
    frame();
    press(box);
    frame();
    EXPECT_EQ(h.getCurrentState(), 3u);
    ASSERT_EQ(stars.events.size(), 2u);
    release(box);

    // The letter comes out on the next frame, in front of the box.
    game::FactoryWrapSpriteObject* letter = h.getLetterSprite();
    // The opening touch alone does not show the letter; that takes one more frame.
    EXPECT_FALSE(letter->isVisible());
    frame();
    EXPECT_EQ(h.getCurrentState(), 4u);
    EXPECT_TRUE(letter->isVisible());
    EXPECT_EQ(letter->getPosition(), box.getAbsPosition());
    EXPECT_EQ(letter->getPriority(), 21);

    press(box);
    frame();
    EXPECT_EQ(stars.events.size(), 2u) << "the box no longer counts";
    release(box);
    press(*letter);
    frame();
    EXPECT_EQ(h.getCurrentState(), 5u);
    // The two touches on the box pay 18 each, and the touch on the letter, which completes the
    // toy, pays double.
    EXPECT_EQ(points(stars), (std::vector<std::uint32_t>{18, 18, 36}));
    // The last star starts from the box although the letter was the thing touched.
    EXPECT_EQ(stars.events[2].position, toytest::ToyTest::screenOf(box));
    EXPECT_EQ(m_save->getNumberInteractablesComplete(), 1u);
    EXPECT_EQ(letter->getFlags() & 0x790u, 0u);
    EXPECT_EQ(letter->getQueuedEffects().size() + letter->getRunningEffects().size(), 1u) << "the fade";

    release(*letter);
    press(*letter);
    press(box);
    frames(3);
    EXPECT_EQ(stars.events.size(), 3u) << "the toy is finished";
    // An exact list, so a sound from an ignored touch would fail it too; the last name depends on
    // the letter this toy drew.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Interactable_Present_Pop.wav", "Interactable_Present_Open.wav",
                                                  game::getLetterSoundFile(h.getLetter(), 0, 4)}));
}

TEST_F(BalloonBoxTest, TheLetterCannotBeTouchedBeforeThePresentOpens)
{
    game::BalloonBoxInteractable toy(&record, FOLDER);
    game::FactoryWrapSpriteObject* letter = toy.getBox().getHandler().getLetterSprite();
    EXPECT_FALSE(letter->isVisible());
    EXPECT_FALSE(letter->getFlags() & dslib::Object::FLAG_TOUCHABLE);
    StarLog stars;
    press(*letter);
    frames(2);
    EXPECT_TRUE(stars.events.empty());
    // The early press on the letter does not pop the balloon either.
    EXPECT_EQ(toy.getBox().getHandler().getCurrentState(), 0u);
}

TEST_F(BalloonBoxTest, TheBoxStaysActiveOutOfView)
{
    game::BalloonBoxInteractable toy(&record, FOLDER);
    toy.getBox().setActive(false);
    EXPECT_TRUE(toy.getBox().getFlags() & dslib::Object::FLAG_ACTIVE);
}

} // namespace

} // namespace balloon_box_test
