// The fly-by: the flight from the world's right end, the row the flyer tows,
// a flying letter dropped on its parachute and a landed one faded, the stars
// of TAP and WELCOME, and no sound at all.
#include "ToyFixture.h"

#include "dslib/data/SpriteResourceData.h"
#include "dslib/world/LevelData.h"
#include "game/hub/FlyBy.h"
#include "lib/RdtWriter.h"

namespace fly_by_test {

namespace {

using game::FlyBy;
using toytest::px;
using toytest::StarLog;

int wholeX(const dslib::Object& o)
{
    return o.getPosition().x.raw() >> 12;
}
int wholeY(const dslib::Object& o)
{
    return o.getPosition().y.raw() >> 12;
}

class FlyByTest : public toytest::ToyTest {
protected:
    void SetUp() override
    {
        ToyTest::SetUp();
        const std::string path = FlyBy::RESOURCE_PATH;
        art(path + "plane", 0xC02020FF, 20, 10, 2, 3);
        art(path + "plane2", 0x2020C0FF, 20, 10, 2, 3);
        art(path + "parachute", 0xF0E060FF, 10, 10);
        art(path + "parachute_land", 0xF0E060FF, 10, 10, 2, 10);
        for (char c : std::string("tap"))
            art(std::string("objects/letters/mediumColoredLetters/upper_") + c + "_idle_up", 0x20C040FF, 12, 12);
        for (char c : std::string("welcom"))
            art(std::string("objects/letters/smallColoredLetters/upper_") + c + "_idle", 0x20C040FF, 10, 10);
    }
    void step(FlyBy& toy)
    {
        toy.update();
        frame();
        player->m_input.touchingLastFrame = player->m_input.touching;
    }
    // A new touch on the letter's top left corner, lifted after the frame.
    void tapLetter(FlyBy& toy, const dslib::Object& letter, bool held = false)
    {
        player->m_input.touching = 1;
        player->m_input.touchingLastFrame = held ? 1 : 0;
        player->m_input.x = static_cast<std::uint16_t>(wholeX(letter) + 2);
        player->m_input.y = static_cast<std::uint16_t>(wholeY(letter) + 2);
        step(toy);
        player->m_input.touching = 0;
    }
    void steps(FlyBy& toy, int n)
    {
        for (int i = 0; i < n; ++i)
            step(toy);
    }
    const char* flyer = "plane";
    dslib::SpawnObject record{0, 500, 40, &flyer};
};

TEST_F(FlyByTest, TapIsTowedDroppedFadedAndPaysItsStarsSilently)
{
    FlyBy toy(&record, false);
    StarLog stars;
    const std::size_t soundsBefore = sounds().size();
    const unsigned completeBefore = m_save->getNumberInteractablesComplete();
    ASSERT_EQ(toy.getLetters().size(), 3u);
    EXPECT_EQ(toy.getFlyer().getPriority(), 49);
    EXPECT_EQ(toy.getLetters()[0]->getPriority(), 52);
    EXPECT_EQ(toy.getParachutes()[0]->getPriority(), 51);
    EXPECT_EQ(toy.getParachutes()[0]->getParent(), nullptr) << "parachutes wait outside the scene";

    // The first update starts the flight at the world's right end; only the
    // spawn y counts. The letters trail at half a width, then width + 1 apart.
    toy.update();
    EXPECT_EQ(toy.getFlyer().getPosition(), px(1599, 40));
    EXPECT_EQ(toy.getLetters()[0]->getPosition(), px(1599 + 6, 40));
    EXPECT_EQ(toy.getLetters()[1]->getPosition(), px(1599 + 19, 40));
    EXPECT_EQ(toy.getLetters()[2]->getPosition(), px(1599 + 32, 40));
    frame();
    steps(toy, 899);
    EXPECT_NEAR(wholeX(toy.getFlyer()), 1599 - 1599 / 4, 1) << "a quarter of the 3600-frame flight";
    EXPECT_EQ(wholeX(*toy.getLetters()[0]) - wholeX(toy.getFlyer()), 6);

    game::FactoryWrapSpriteObject& t = *toy.getLetters()[0];
    game::FactoryWrapSpriteObject& a = *toy.getLetters()[1];
    game::FactoryWrapSpriteObject& p = *toy.getLetters()[2];
    tapLetter(toy, t, true);
    EXPECT_TRUE(stars.events.empty()) << "a held touch is no new touch";

    // A flying letter drops on its parachute to (x + 20, 230) over 90 frames.
    const int tx = wholeX(t);
    tapLetter(toy, t);
    ASSERT_EQ(stars.events.size(), 1u);
    EXPECT_EQ(stars.events[0].position.x.raw() >> 12, tx) << "from the letter";
    EXPECT_EQ(stars.events[0].position.y, px(0, 40).y);
    EXPECT_NE(toy.getParachutes()[0]->getParent(), nullptr);
    steps(toy, 95);
    EXPECT_EQ(t.getPosition(), px(tx + 20, 230));
    EXPECT_EQ(toy.getParachutes()[0]->getPosition(), px(tx + 20, 230));
    EXPECT_EQ(toy.getParachutes()[0]->getSpriteData()->getFrameCount(), 2u) << "the landing picture";
    EXPECT_FALSE(toy.isFlying(&t));

    // A landed letter fades with its parachute and takes no further touch.
    tapLetter(toy, t);
    EXPECT_EQ(toy.getLettersDone(), 1u);
    EXPECT_FALSE(t.getFlags() & dslib::Object::FLAG_TOUCHABLE);
    steps(toy, 95);
    EXPECT_EQ(t.getOpacity(), 0);
    EXPECT_EQ(toy.getParachutes()[0]->getOpacity(), 0);
    tapLetter(toy, t);
    EXPECT_EQ(stars.events.size(), 2u);

    // A letter touched again while it still drops counts as landed.
    tapLetter(toy, a);
    steps(toy, 10);
    const dslib::basic_sVector<int> midDrop = a.getPosition();
    tapLetter(toy, a);
    EXPECT_EQ(toy.getLettersDone(), 2u);
    EXPECT_EQ(stars.events.back().position, midDrop);

    tapLetter(toy, p);
    steps(toy, 95);
    tapLetter(toy, p);
    EXPECT_EQ(toy.getLettersDone(), 3u);

    EXPECT_EQ(points(stars), (std::vector<std::uint32_t>{10, 10, 10, 10, 10, 20}));
    EXPECT_EQ(m_save->getNumberInteractablesComplete(), completeBefore + 1);
    EXPECT_EQ(sounds().size(), soundsBefore) << "the fly-by is silent";

    // Complete: the flyer goes on, the letters take no touches.
    const int x = wholeX(toy.getFlyer());
    steps(toy, 10);
    EXPECT_LT(wholeX(toy.getFlyer()), x);
    tapLetter(toy, p);
    EXPECT_EQ(stars.events.size(), 6u);
}

TEST_F(FlyByTest, WelcomeFliesTheSecondPictureFiveAboveAndPaysFivePoints)
{
    FlyBy toy(&record, true);
    StarLog stars;
    ASSERT_EQ(toy.getLetters().size(), 7u);
    EXPECT_EQ(toy.getRowOffset(), -5);
    step(toy);
    EXPECT_EQ(wholeY(*toy.getLetters()[3]), 35);
    EXPECT_EQ(FlyBy::getSpacing(toy.getLetters()[0], toy.getLetters()[1]), 11);
    EXPECT_EQ(toy.getFlyer().getSpriteData(),
              library->manager().get(std::string(FlyBy::RESOURCE_PATH) + "plane2").get());
    steps(toy, 100);
    tapLetter(toy, *toy.getLetters()[6]);
    EXPECT_EQ(points(stars), (std::vector<std::uint32_t>{5}));
}

} // namespace

} // namespace fly_by_test
