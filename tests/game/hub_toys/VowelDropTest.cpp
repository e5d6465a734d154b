// The vowel drop: one drop per visit, the letter answered only once it has
// landed and the pump's drop has ended, A to U in place, U completing.
#include "ToyFixture.h"

#include "dslib/world/LevelData.h"
#include "game/hub/VowelDrop.h"

namespace vowel_drop_test {

namespace {

using game::VowelDrop;
using toytest::px;
using toytest::StarLog;

class VowelDropTest : public toytest::ToyTest {
protected:
    void SetUp() override
    {
        ToyTest::SetUp();
        art(std::string(VowelDrop::BASE_PATH_FOR_VOWEL_MACHINE) + "idle", 0x808080FF, 24, 24, 2, 10);
        // The drop plays 4 frames of 10 updates once: longer than the 30-frame fall.
        art(std::string(VowelDrop::BASE_PATH_FOR_VOWEL_MACHINE) + "drop", 0x404040FF, 24, 24, 4, 10);
        for (const char* path : VowelDrop::VowelPath)
            art(path, 0xFF00FFFF, 12, 12);
        std::filesystem::create_directories(m_dir / "install/audio");
        testsupport::writeSilentWav(m_dir / "install/audio/Interactable_VowelDrop.wav", 100);
    }
    // The hub's frame: its toy pass first, then the scene tree.
    void step(VowelDrop& toy)
    {
        toy.update();
        frame();
    }
    void tap(VowelDrop& toy, dslib::Object& o)
    {
        press(o);
        step(toy);
        release(o);
    }
    game::VowelDropParams params{0, 220};
    dslib::SpawnObject record{173, 860, 80, &params};
};

TEST_F(VowelDropTest, OneDropThenFiveVowelsInPlace)
{
    VowelDrop toy(&record);
    StarLog stars;
    EXPECT_FALSE(toy.getLetter().isVisible());
    EXPECT_EQ(toy.getLetter().getPosition(), px(864, 110));
    tap(toy, toy.getLetter());
    EXPECT_EQ(toy.getState(), 0u) << "the hidden letter cannot be answered";

    tap(toy, toy.getPump());
    EXPECT_EQ(toy.getState(), 1u);
    EXPECT_TRUE(toy.getLetter().isVisible());
    EXPECT_TRUE(toy.isDropping());

    // Landed after the 30-frame fall, but the drop still plays: no answer yet.
    for (int f = 0; f < 33; ++f)
        step(toy);
    EXPECT_EQ(toy.getLetter().getPosition(), px(864, 220));
    EXPECT_EQ(toy.getState(), 1u);
    tap(toy, toy.getLetter());
    EXPECT_TRUE(stars.events.empty());
    int wait = 0;
    while (toy.getState() == 1 && wait++ < 20)
        step(toy);
    EXPECT_EQ(toy.getState(), 2u);
    EXPECT_FALSE(toy.isDropping());

    tap(toy, toy.getPump());
    EXPECT_EQ(toy.getPump().getResourceLoader(),
              library->manager().get(std::string(VowelDrop::BASE_PATH_FOR_VOWEL_MACHINE) + "idle").getLoader())
        << "the pump drops only once";
    for (int v = 0; v < 5; ++v) {
        tap(toy, toy.getLetter());
        step(toy);
    }
    EXPECT_EQ(points(stars), (std::vector<std::uint32_t>{12, 12, 12, 12, 24}));
    EXPECT_EQ(stars.events[4].position, screenOf(toy.getLetter()));
    EXPECT_EQ(toy.getState(), 3u);
    EXPECT_FALSE(toy.getLetter().isVisible());
    EXPECT_EQ(m_save->getNumberInteractablesComplete(), 1u);
    EXPECT_EQ(sounds(),
              (std::vector<std::string>{"Interactable_VowelDrop.wav", "Global_QF_Ltr_A.ogg", "Global_QF_Ltr_E.ogg",
                                        "Global_QF_Ltr_I.ogg", "Global_QF_Ltr_O.ogg", "Global_QF_Ltr_U.ogg"}));
    tap(toy, toy.getLetter());
    tap(toy, toy.getPump());
    EXPECT_EQ(stars.events.size(), 5u) << "a completed toy rests";
}

} // namespace

} // namespace vowel_drop_test
