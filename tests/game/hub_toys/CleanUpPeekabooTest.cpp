// The clean-up cart's four picks and drive-off, and the peekaboo letters'
// catch on the frames the letter shows, with the fifth find completing.
#include "ToyFixture.h"

#include "dslib/world/LevelData.h"
#include "game/foundation/Player.h"
#include "game/hub/CleanUp.h"
#include "game/hub/Peekaboo.h"
#include "lib/RdtWriter.h"

namespace clean_up_peekaboo_test {

namespace {

using toytest::px;
using toytest::StarLog;

class CleanUpTest : public toytest::ToyTest {
protected:
    void SetUp() override
    {
        ToyTest::SetUp();
        const std::string path = game::CleanUp::RESOURCE_PATH;
        art(path + "cart_idle", 0x808080FF, 40, 20);
        // The drive-off plays 4 frames of 5 updates once.
        art(path + "cart_move", 0x404040FF, 40, 20, 4, 5);
        // Two pictures for each letter, one for the ground and one for the cart, so a test can
        // tell by the art where a letter is.
        for (const char* l : {"d", "e", "f", "g"}) {
            art(path + "upper_" + l + "_ground", 0xFF0000FF, 12, 12);
            art(path + "upper_" + l + "_cart", 0x00FF00FF, 12, 12);
        }
    }
    // A new touch on a sprite, as the player object and the touch pass see it.
    void pick(dslib::Object& o)
    {
        // Down now and up on the frame before is what makes a touch new. The player's input and
        // the sprite's own flags are set together so that they tell the same story.
        player->m_input.touching = 1;
        player->m_input.touchingLastFrame = 0;
        press(o);
    }
    void lift(dslib::Object& o)
    {
        player->m_input.touching = 0;
        player->m_input.touchingLastFrame = 1;
        release(o);
    }
    // The hub's frame: its toy pass first, then the scene tree.
    void step(game::CleanUp& toy)
    {
        toy.update();
        frame();
    }
    const char* cartName = "cart_idle";
    // The record holds the address of cartName, so that pointer has to live as long as the record
    // does.
    dslib::SpawnObject record{174, 950, 200, &cartName};
};

TEST_F(CleanUpTest, FourPicksPayFourStarsAndSayTheLetters)
{
    game::CleanUp toy(&record);
    StarLog stars;
    // D, E, F, G are sprites 0 to 3.
    const int order[] = {2, 0, 3, 1};
    // Picked as F, D, G, E, so the sounds below prove that they follow the picks and not the
    // sprite order.
    for (int i : order) {
        dslib::Object& s = toy.getLetterSprite(i);
        pick(s);
        step(toy);
        // Lifting and running a frame before the next pick keeps the four touches apart.
        lift(s);
        step(toy);
    }
    // Three picks pay 15 each; the fourth completes the toy and pays 30.
    EXPECT_EQ(points(stars), (std::vector<std::uint32_t>{15, 15, 15, 30}));
    // The first event belongs to F because sprite 2 is picked first. Its world position less the
    // camera's corner gives the screen position.
    EXPECT_EQ(stars.events[0].position, px(895, 227) - theDSLib->camera2D->m_topLeft) << "F's star starts where F lay";
    EXPECT_EQ(m_save->getNumberInteractablesComplete(), 1u);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Global_QF_Ltr_F.ogg", "Global_QF_Ltr_D.ogg", "Global_QF_Ltr_G.ogg",
                                                  "Global_QF_Ltr_E.ogg"}));
}

TEST_F(CleanUpTest, LettersSlideIntoTheCartThenTheCartDrivesOff)
{
    game::CleanUp toy(&record);
    StarLog stars;
    dslib::Object& d = toy.getLetterSprite(0);
    pick(d);
    step(toy);
    lift(d);
    // Only one frame has passed since the first pick, so D is still on its way to the cart.
    pick(d);
    step(toy);
    lift(d);
    EXPECT_EQ(stars.events.size(), 1u) << "a letter in flight cannot be picked again";
    for (int f = 0; f < 20; ++f)
        step(toy);
    // D comes to rest 50 pixels left of and 51 above the record's (950, 200).
    EXPECT_EQ(d.getPosition(), px(900, 149));
    // Comparing loaders tells which picture is in use without drawing anything.
    EXPECT_EQ(toy.getLetterSprite(0).getResourceLoader(),
              library->manager().get(std::string(game::CleanUp::RESOURCE_PATH) + "upper_d_cart").getLoader())
        << "in the cart the letter shows its cart picture";

    // A touch that began elsewhere and slides onto a letter picks nothing.
    dslib::Object& e = toy.getLetterSprite(1);
    player->m_input.touching = 1;
    // Set by hand instead of through pick, because the pen must already have been down on the
    // frame before.
    player->m_input.touchingLastFrame = 1;
    hold(e);
    step(toy);
    release(e);
    EXPECT_EQ(stars.events.size(), 1u);

    // E, F and G are picked on three successive frames, so their slides overlap.
    for (int i = 1; i < 4; ++i) {
        pick(toy.getLetterSprite(i));
        step(toy);
        lift(toy.getLetterSprite(i));
    }
    // The count rises with the pick, not with the arrival: it is 4 while G is still sliding.
    EXPECT_EQ(toy.getCount(), 4u);
    EXPECT_TRUE(toy.getLetterSprite(3).isVisible()) << "the cart waits for the last slide";
    for (int f = 0; f < 20; ++f)
        step(toy);
    // Once the cart sets off the letters are hidden, and only the moving cart is left to see.
    EXPECT_FALSE(toy.getLetterSprite(0).isVisible());
    EXPECT_TRUE(toy.getCart().isVisible());
    EXPECT_TRUE(toy.getCart().isAnimPlaying());
    // The drive-off lasts 4 x 5 = 20 updates, so 30 more frames go well past its end.
    for (int f = 0; f < 30; ++f)
        step(toy);
    EXPECT_FALSE(toy.getCart().isVisible()) << "the cart is gone once its drive-off ended";
    pick(toy.getLetterSprite(0));
    step(toy);
    EXPECT_EQ(stars.events.size(), 4u);
}

class PeekabooTest : public toytest::ToyTest {
protected:
    void SetUp() override
    {
        ToyTest::SetUp();
        // Run before each test builds its toys, since finds add up across separate toys.
        game::Peekaboo::init();
        // Four frames of 5 updates; the letter shows (vulnerable box) on frame 2 only.
        std::vector<testsupport::SpriteFrameSpec> list(4);
        for (auto& f : list)
            f.duration = 5;
        library->add(std::string(game::Peekaboo::RESOURCE_PATH) + "peek", list,
                     {writer::rdtParamBox("vulnerablebox", 0, 0, 16, 16, 2, 0)});
    }
    // Runs frames until the letter has just come out (the first update of
    // its vulnerable frame), so that it still shows on the next step.
    void untilShowing(game::Peekaboo& p)
    {
        // A showing already under way is waited out first, as it might end before the next step.
        // One round takes 4 x 5 = 20 updates, so each cap of 40 allows two rounds.
        for (int i = 0; i < 40 && p.getFrame() == 2; ++i)
            frame();
        for (int i = 0; i < 40 && p.getFrame() != 2; ++i)
            frame();
        // A failed assert here leaves only this helper; the calling test runs on.
        ASSERT_EQ(p.getFrame(), 2u);
    }
    const char* params[2] = {"D", "peek"};
    dslib::SpawnObject record{242, 300, 150, params};
};

TEST_F(PeekabooTest, ATouchCountsOnlyWhileTheLetterShows)
{
    game::PeekabooInteractable toy(&record, *params[0]);
    game::Peekaboo& p = toy.getPeekaboo();
    StarLog stars;
    EXPECT_EQ(p.getFrame(), 0u);
    press(p);
    frame();
    hold(p);
    // With the frame before, this makes 13 updates, and 13 / 5 puts the animation on frame 2: the
    // held touch lasts into the time the letter shows.
    frames(12);
    EXPECT_TRUE(stars.events.empty()) << "a touch begun while hidden is lost";
    release(p);
    untilShowing(p);
    press(p);
    toy.update();
    frame();
    EXPECT_TRUE(p.isTouched());
    // A lone find pays its own 18 and no completion star.
    ASSERT_EQ(points(stars), (std::vector<std::uint32_t>{18}));
    EXPECT_EQ(stars.events[0].position, screenOf(p));
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Global_QF_Ltr_D.ogg"}));
    release(p);
    // Waiting for the next showing makes sure the second press is refused because the letter was
    // found, not because it is hidden.
    untilShowing(p);
    press(p);
    frame();
    EXPECT_EQ(stars.events.size(), 1u) << "a found letter pays nothing";
}

TEST_F(PeekabooTest, TheAnimationStepsOncePerFrame)
{
    game::PeekabooInteractable toy(&record, *params[0]);
    // Both passes run, as in the hub. If each of them stepped the animation, ten updates would
    // have reached frame 2 instead of 1.
    for (int i = 0; i < 5; ++i) {
        toy.update();
        frame();
    }
    EXPECT_EQ(toy.getPeekaboo().getFrame(), 1u) << "five frames of a five-update picture";
}

TEST_F(PeekabooTest, FromTheFifthFindEveryFindCompletes)
{
    StarLog stars;
    std::vector<std::unique_ptr<game::PeekabooInteractable>> toys;
    // Five toys get 'm' and the sixth '?', a character that is no letter.
    for (int i = 0; i < 6; ++i)
        toys.push_back(std::make_unique<game::PeekabooInteractable>(&record, i == 5 ? '?' : 'm'));
    // Small letters follow the 26 capitals: 'm' is 12 counted from 'a', and 26 + 12 = 38.
    EXPECT_EQ(toys[0]->getPeekaboo().getLetter(), 38u);
    EXPECT_EQ(toys[5]->getPeekaboo().getLetter(), 0u) << "other characters name A";
    std::vector<std::uint32_t> expected;
    for (int i = 0; i < 6; ++i) {
        untilShowing(toys[i]->getPeekaboo());
        press(toys[i]->getPeekaboo());
        toys[i]->update();
        frame();
        release(toys[i]->getPeekaboo());
        expected.push_back(18);
        // Finds one to four pay 18 alone; the fifth and sixth each pay 18 and then 36.
        if (i >= 4) expected.push_back(36);
    }
    EXPECT_EQ(points(stars), expected);
    // Two completions, one for the fifth find and one for the sixth.
    EXPECT_EQ(m_save->getNumberInteractablesComplete(), 2u);
}

} // namespace

} // namespace clean_up_peekaboo_test
