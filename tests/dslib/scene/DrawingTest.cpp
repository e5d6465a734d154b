// Scene objects drawn on Mesa and compared with golden pictures.

#include "SceneTestBase.h"

#include "dslib/scene/FontObject.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "support/TextFixtures.h"

namespace drawing_test {

using namespace dslib;
using namespace scenetest;

namespace {

class DrawingTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so a scene that
        // cannot be set up counts as a skip, not a failure.
        if (!scene.ok()) GTEST_SKIP() << scene.gl.error();
        library.addFont("fonts/test", testsupport::makeTestFont());
    }
    testsupport::DrawingScene scene{96, 64};
};

std::string golden(const char* name)
{
    return testsupport::sourcePath(std::string("dslib/scene/golden/") + name);
}

} // namespace

TEST_F(DrawingTest, ScaledPivotCorrectedSpriteAndTextInTwoColours)
{
    testsupport::SpriteFrameSpec frame;
    frame.width = frame.height = 12;
    frame.rgba = 0xFF8000FF;
    library.add("art/box", {frame});
    NewSpriteObject sprite{ResourceRef<ResourceData, 0>()};
    sprite.setResource("art/box", false);
    // The centre is worked out from the bound sprite's size, here (6, 6) of 12 by 12, so the
    // resource has to be set first.
    sprite.setCenter(NewSpriteObject::PIVOT_CENTRE);
    sprite.setScale(raw(8192, 8192, 4096));
    sprite.setPosition(px(24, 32));

    FontObject red("fonts/test");
    red.setTextF("HI");
    // Text colours hold five bits per channel with red lowest: 0x001F is full red and 0x03E0 full
    // green. Image pixels carry red in the top byte.
    red.setColor(0x001F);
    red.setPosition(px(50, 10));
    FontObject green("fonts/test");
    green.setTextF("OK");
    green.setColor(0x03E0);
    green.setPosition(px(50, 30));

    scene.begin(0, 0, 64);
    sprite.render();
    red.render();
    green.render();
    const testsupport::Image img = scene.end();
    // Scaled twice about its centre: 24 pixels wide around (24, 32).
    EXPECT_EQ(img.pixel(12, 20), 0xFF8000FFu);
    // 12 pixels doubled cover columns 12 to 35 and rows 20 to 43, so columns 11 and 36 show the
    // background, whose blue of 64 is 0x40.
    EXPECT_EQ(img.pixel(34, 42), 0xFF8000FFu);
    EXPECT_EQ(img.pixel(11, 32), 0x000040FFu);
    EXPECT_EQ(img.pixel(36, 32), 0x000040FFu);
    EXPECT_EQ(img.pixel(50, 10 + testsupport::TestFontMetrics::Y_OFFSET), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(50, 30 + testsupport::TestFontMetrics::Y_OFFSET), 0x00FF00FFu);
    EXPECT_TRUE(testsupport::matchesGolden(img, golden("sprite_and_text.png"), 8));
}

TEST_F(DrawingTest, HalfwayThroughAFade)
{
    testsupport::SpriteFrameSpec frame;
    frame.width = frame.height = 32;
    library.add("art/white", {frame});
    NewSpriteObject sprite{ResourceRef<ResourceData, 0>()};
    sprite.setResource("art/white", false);
    sprite.setPosition(px(32, 16));
    sprite.pushEffect(new FadeEffect(20, 0, 0, -1));
    sprite.runEffects(); // started
    pass(sprite, 11);    // counters 0 to 10
    // Counter 10 of 20 is half the way down: 4096 - 4096 * 10 / 20 = 2048.
    EXPECT_EQ(sprite.getOpacity(), 2048);

    scene.begin(0, 0, 255);
    sprite.render();
    const testsupport::Image img = scene.end();
    // The middle of the sprite, which covers 32 to 63 across and 16 to 47 down. White at half
    // opacity over blue gives red near 128, while blue stays at 255 because both layers have it in
    // full.
    const std::uint32_t mid = img.pixel(48, 32);
    EXPECT_NEAR(int(mid >> 24), 128, 3);
    EXPECT_NEAR(int((mid >> 8) & 0xFF), 255, 1);
    EXPECT_EQ(img.pixel(8, 8), 0x0000FFFFu);
    EXPECT_TRUE(testsupport::matchesGolden(img, golden("fade_halfway.png"), 8));
}

} // namespace drawing_test
