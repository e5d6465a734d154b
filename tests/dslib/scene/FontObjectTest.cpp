/*
 * Checks text objects from their setters down to the pixels they draw. A text object resolves a
 * font name to an overlay and passes its text, colour and opacity on to it; when the name gives no
 * usable font, the overlay is null and the other calls must still work. The first two tests read
 * the overlay directly, while the last two render into a small scene and compare the lit pixels
 * with the position, the shadow offset and the bounding box.
 */
#include "SceneTestBase.h"

#include <algorithm>

#include "dslib/scene/FontObject.h"
#include "support/TextFixtures.h"

namespace font_object_test {

using dslib::FontObject;
using dslib::ShadowFontObject;
using testsupport::TestFontMetrics;
using namespace scenetest;

namespace {

class FontObjectTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        library.addFont("fonts/test", testsupport::makeTestFont());
        std::vector<std::uint8_t> odd = testsupport::makeTestFont();
        odd[14] = 0x42; // a kind no overlay draws
        library.addFont("fonts/odd", odd);
        // A resource that exists under a font-like name but is a sprite, so the lookup succeeds
        // and only the kind is wrong.
        library.add("fonts/sprite", {testsupport::SpriteFrameSpec{}});
    }
};

// The mask drops the low alpha byte, so a pixel counts as lit when its colour is anything but
// black, however opaque it is.
bool lit(const testsupport::Image& img, int x, int y)
{
    return (img.pixel(x, y) & 0xFFFFFF00u) != 0;
}

} // namespace

TEST_F(FontObjectTest, ForwardsColourScaleAndRotation)
{
    FontObject text("fonts/test");
    ASSERT_NE(text.getOverlay(), nullptr);
    text.setTextF("AB%d", 7);
    EXPECT_EQ(text.getOverlay()->text, L"AB7");
    text.appendTextF("-%s", "x");
    EXPECT_EQ(text.toString().substr(text.toString().find("::<FontObject:")), "::<FontObject: [text='AB7-x']>");

    text.setColor(0xFFFF);
    EXPECT_EQ(text.getColor(), 0xFFFF);
    // The overlay gets the colour without its top bit, 0xFFFF & 0x7FFF, while the object still
    // reports the value that was set.
    EXPECT_EQ(text.getOverlay()->colour, 0x7FFF);

    const auto before = text.getBoundingBox();
    EXPECT_EQ(before.max.x.raw() - before.min.x.raw(), 5 * TestFontMetrics::ADVANCE * 4096);
    text.setScale(raw(8192, 8192, 4096));
    // Text is flat: the z scale of 4096 that went in comes back as 0.
    EXPECT_EQ(text.getScale(), raw(8192, 8192, 0));
    const auto after = text.getBoundingBox();
    EXPECT_EQ(after.max.x.raw() - after.min.x.raw(), 2 * (before.max.x.raw() - before.min.x.raw()));

    text.setRotation(raw(0, 0, 4096));
    EXPECT_EQ(text.getRotation(), raw(0, 0, 4096));
    text.setOpacity(1000);
    EXPECT_EQ(text.getOverlay()->opacity, 1000);
}

TEST_F(FontObjectTest, FontChangesAndFontsThatDoNotResolve)
{
    FontObject text("fonts/test");
    text.setTextF("KEEP");
    // The second argument decides whether the text survives the change of font: true keeps it,
    // false starts with an empty one.
    text.setFont("fonts/test", true);
    EXPECT_EQ(text.getOverlay()->text, L"KEEP");
    text.setFont("fonts/test", false);
    EXPECT_EQ(text.getOverlay()->text, L"");

    for (const char* name : {"fonts/none", "fonts/odd", "fonts/sprite"}) {
        SCOPED_TRACE(name);
        FontObject missing(name);
        EXPECT_EQ(missing.getOverlay(), nullptr);
        // None of these calls may reach through the null overlay.
        missing.setTextF("x");
        missing.setScale(raw(8192, 8192, 0));
        missing.setColor(0x1F);
        missing.render();
        EXPECT_EQ(missing.getBoundingBox(), dslib::basic_sBox<int>());
    }
    EXPECT_EQ(FontObject("fonts/none", true).getOverlay(), nullptr);
    EXPECT_EQ(FontObject("fonts/sprite", true).getOverlay(), nullptr) << "a sprite is no font";
    text.setFont("fonts/sprite", true);
    EXPECT_EQ(text.getOverlay(), nullptr);
    // A working font goes back in first, so the null overlay checked next can only come from the
    // name that does not resolve.
    text.setFont("fonts/test", false);
    text.setFont("fonts/none", true);
    EXPECT_EQ(text.getOverlay(), nullptr) << "a font that does not resolve draws nothing";
    FontObject console("fonts/test", true);
    EXPECT_NE(console.getOverlay(), nullptr);
}

TEST_F(FontObjectTest, DrawsAtWholePixelsAndShadowsOneToTheRightAndDown)
{
    testsupport::DrawingScene scene(64, 32);
    ASSERT_TRUE(scene.ok()) << scene.gl.error();
    FontObject text("fonts/test");
    text.setTextF("A");
    // -2048 is half a pixel left of 0. Rounding down draws at -1; rounding towards zero would draw
    // at 0, one column further right.
    text.setPosition(raw(-2048, 4 * 4096));
    scene.begin();
    text.render();
    testsupport::Image img = scene.end();
    const int top = 4 + TestFontMetrics::Y_OFFSET;
    EXPECT_TRUE(lit(img, 3, top + 1)) << "x -0.5 draws at -1";
    EXPECT_FALSE(lit(img, 4, top + 1));

    ShadowFontObject shadow("fonts/test");
    shadow.setTextF("A");
    shadow.setColor(0x001F);
    shadow.setShadowColor(0x7C00);
    shadow.setPosition(px(20, 4));
    scene.begin();
    shadow.render();
    img = scene.end();
    EXPECT_EQ(img.pixel(20, top), 0xFF0000FFu) << "the text on top of its shadow";
    EXPECT_EQ(img.pixel(25, top + 7), 0x0000FFFFu) << "the shadow one pixel right and down";
    // Drawing the shadow in its own colour must not leave that colour behind as the text's.
    EXPECT_EQ(shadow.getColor(), 0x001F);
}

TEST_F(FontObjectTest, AScaledTextsBoxAndTouchBoxCoverWhatIsDrawn)
{
    testsupport::DrawingScene scene(64, 48);
    ASSERT_TRUE(scene.ok()) << scene.gl.error();
    FontObject text("fonts/test");
    text.setTextF("AB");
    text.setScale(raw(8192, 8192, 4096));
    text.setPosition(px(4, 4));
    scene.begin();
    text.render();
    const testsupport::Image img = scene.end();
    // Largest lit column and row found in the image; -1 means that nothing was lit.
    int right = -1, bottom = -1;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (lit(img, x, y)) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    // Without this stop an empty picture would pass the upper limits below with -1.
    ASSERT_GE(right, 0) << "the text is drawn";

    const auto box = text.getAbsBoundingBox();
    EXPECT_EQ(box.min, px(4, 4));
    EXPECT_EQ(box.max.x.raw() - box.min.x.raw(), 2 * 2 * TestFontMetrics::ADVANCE * 4096)
        << "two glyphs at twice the advance";
    EXPECT_EQ(box.max.y.raw() - box.min.y.raw(), 2 * TestFontMetrics::LINE * 4096);
    // The last lit column lies in the last glyph's doubled advance; the bottom
    // row inside the doubled line.
    EXPECT_GT(right, (box.max.x.raw() >> 12) - 2 * TestFontMetrics::ADVANCE);
    // The box's far edges are exclusive, so the last lit pixel has to stay strictly below them.
    EXPECT_LT(right, box.max.x.raw() >> 12);
    EXPECT_LT(bottom, box.max.y.raw() >> 12);
    EXPECT_EQ(text.getTouchBox(), box);
}

} // namespace font_object_test
