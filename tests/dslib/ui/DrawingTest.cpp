// Widgets drawn on Mesa and compared with golden pictures.

#include "UiTestBase.h"

#include "dslib/ui/NewBorderPanel.h"
#include "dslib/ui/NewCheckbox.h"
#include "dslib/ui/NewLabel.h"
#include "support/TextFixtures.h"

namespace drawing_test {

using namespace dslib;
using namespace uitest;

namespace {

class WidgetDrawingTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        if (!scene.ok()) GTEST_SKIP() << scene.gl.error();
        library.addFont("fonts/test", testsupport::makeTestFont());
    }
    testsupport::Image draw(Object& root)
    {
        // The background colour, 0x181820FF as a pixel; the clipping test looks for it where
        // nothing may be drawn.
        scene.begin(24, 24, 32);
        drawTree(root);
        return scene.end();
    }
    // Adds the owned flag to those already set and returns the same pointer, so that it can wrap a
    // new expression.
    template <typename T>
    T* own(T* object)
    {
        object->setFlags(object->getFlags() | Object::FLAG_OWNED);
        return object;
    }
    testsupport::DrawingScene scene{96, 64};
    // Declared after the scene and so destroyed before it: the widgets go while the scene they
    // were drawn with still exists.
    Object root;
};

std::string golden(const char* name)
{
    return testsupport::sourcePath(std::string("dslib/ui/golden/") + name);
}

} // namespace

TEST_F(WidgetDrawingTest, BorderPanelsInsideAndAroundTheirBox)
{
    auto piece = [this](const std::string& name, int w, int h, std::uint32_t colour) {
        testsupport::SpriteFrameSpec f;
        f.width = w;
        f.height = h;
        f.rgba = colour;
        library.add(name, {f});
    };
    // Strips as wide as their texture (8 pixels at least), so that stretching
    // repeats art rather than the texture's transparent padding.
    piece("frame", 8, 8, 0x3060C0FF);
    piece("frame_top", 8, 4, 0x20C040FF);
    piece("frame_bottom", 8, 4, 0x20C040FF);
    piece("frame_left", 4, 8, 0x20C040FF);
    piece("frame_right", 4, 8, 0x20C040FF);
    for (const char* c : {"_tl", "_tr", "_bl", "_br"})
        piece(std::string("frame") + c, 4, 4, 0xE04020FF);
    auto* inner = own(new NewBorderPanel(0, "frame"));
    // With the border inside, the 4 pixel corner starts at the box's own corner (4, 8), and the
    // top strip runs along y = 8 to 11.
    inner->setBoundingBox(pxBox(4, 8, 40, 56));
    auto* outer = own(new NewBorderPanel(0, "frame"));
    // The border now lies around the box: the corner piece starts at (56 - 4, 12 - 4) = (52, 8),
    // and the centre begins at (56, 12), where the box does.
    outer->setInnerBorder(false);
    outer->setBoundingBox(pxBox(56, 12, 88, 52));
    root.add(inner);
    root.add(outer);
    const testsupport::Image img = draw(root);
    EXPECT_EQ(img.pixel(4, 8), 0xE04020FFu) << "inner: corner inside the box";
    EXPECT_EQ(img.pixel(20, 8), 0x20C040FFu);
    EXPECT_EQ(img.pixel(20, 30), 0x3060C0FFu);
    EXPECT_EQ(img.pixel(52, 8), 0xE04020FFu) << "outer: corner outside the box";
    EXPECT_EQ(img.pixel(56, 12), 0x3060C0FFu) << "outer: the centre covers the box";
    EXPECT_EQ(img.pixel(70, 9), 0x20C040FFu);
    EXPECT_TRUE(testsupport::matchesGolden(img, golden("border_panels.png"), 8));
}

TEST_F(WidgetDrawingTest, ClippingPanelWithLabelsInThreeAlignments)
{
    auto* panel = own(new NewPanel(0, "", false));
    // Placed at (8, 6), the panel covers x from 8 to 88 and y from 6 to 58 on the screen.
    panel->setBoundingBox(pxBox(0, 0, 80, 52));
    panel->setPosition(px(8, 6));
    panel->setClip(true);
    root.add(panel);
    const NewLabel::Align aligns[] = {NewLabel::LEFT_OR_TOP, NewLabel::CENTER, NewLabel::RIGHT_OR_BOTTOM};
    // White, yellow and magenta, one for each alignment, so that a pixel's colour tells which
    // label it belongs to. The fourth label is left-aligned and white again.
    const unsigned short colours[] = {0x7FFF, 0x03FF, 0x7C1F};
    for (int i = 0; i < 4; ++i) {
        auto* l = own(new NewLabel("fonts/test", L"ABC", aligns[i % 3], NewLabel::LEFT_OR_TOP, "", 4096, false));
        const Json::JsonValue size = testsupport::parseJson(R"({"size": [80, 12]})");
        l->assignFromJsonData(&size);
        l->setBoundingBox(pxBox(0, 0, 80, 12));
        l->setColor(colours[i % 3]);
        // The first three stand at 4, 18 and 32. The fourth reaches from 45 to 57, past the
        // panel's height of 52.
        l->setPosition(px(0, i < 3 ? 4 + 14 * i : 45)); // the fourth sticks out below
        panel->add(l);
    }
    const testsupport::Image img = draw(root);
    // Panel position, label position and the font's own offset, then one pixel into the glyphs.
    // The next labels are 14 and 28 further down.
    const int row = 6 + 4 + testsupport::TestFontMetrics::Y_OFFSET + 1;
    EXPECT_EQ(img.pixel(8, row), 0xFFFFFFFFu) << "left";
    // Stays -1 if no magenta pixel is found, which fails the check below. Otherwise the last one
    // must lie within the final 8 pixels of the label, which ends at x = 88.
    int rightmost = -1;
    for (int x = 0; x < img.width; ++x)
        if (img.pixel(x, row + 28) == 0xFF00FFFFu) rightmost = x;
    EXPECT_GT(rightmost, 8 + 80 - 8) << "right";
    EXPECT_EQ(img.pixel(8 + 40, row + 14), 0xFFFF00FFu) << "centred";
    // At y = 55 this point is still inside the panel, which ends at 58, so the label is left out
    // as a whole and not just cut at the edge.
    EXPECT_EQ(img.pixel(8, 6 + 45 + 4), 0x181820FFu) << "the label that sticks out is not drawn";
    EXPECT_TRUE(testsupport::matchesGolden(img, golden("clipped_labels.png"), 8));
}

TEST_F(WidgetDrawingTest, ButtonLooksAndCheckBoxes)
{
    art("btn", {{"_up", 0x40E040FF}, {"_down", 0xE04040FF}});
    art("box", {{"_up", 0x4060E0FF}, {"_down", 0xF0E020FF}});
    auto* up = own(new NewButton(1, "btn", false));
    auto* down = own(new NewButton(2, "btn", false));
    auto* disabled = own(new NewButton(3, "btn", false));
    auto* unchecked = own(new NewCheckbox(4, "box", false));
    auto* checked = own(new NewCheckbox(5, "box", false));
    down->setState(ButtonState::DOWN, false);
    disabled->setEnabled(false);
    checked->setChecked(true, true);
    // The widgets stand at 6, 24, 42, 60 and 78. The checks look 4 pixels into each, at 10, 28,
    // 46, 64 and 82.
    int x = 6;
    for (Object* o : {static_cast<Object*>(up), static_cast<Object*>(down), static_cast<Object*>(disabled),
                      static_cast<Object*>(unchecked), static_cast<Object*>(checked)}) {
        o->setPosition(px(x, 24));
        x += 18;
        root.add(o);
    }
    // This picture is dropped. The draw is needed because the check box has to be drawn once
    // before the update can end its press.
    draw(root);
    root.updateTree(); // the check box ends its press once drawn
    const testsupport::Image img = draw(root);
    EXPECT_EQ(img.pixel(10, 30), 0x40E040FFu);
    EXPECT_EQ(img.pixel(28, 30), 0xE04040FFu);
    EXPECT_EQ(img.pixel(64, 30), 0x4060E0FFu);
    EXPECT_EQ(img.pixel(82, 30), 0xF0E020FFu);
    EXPECT_EQ(checked->getState(), ButtonState::DOWN);
    // The art for the up state has 0x40 of red, so a smaller value shows that the disabled button
    // is darker than an enabled one.
    const std::uint32_t grey = img.pixel(46, 30);
    EXPECT_LT(grey >> 24, 0x40u) << "the disabled button is tinted grey";
    EXPECT_TRUE(testsupport::matchesGolden(img, golden("buttons_and_boxes.png"), 8));
}

} // namespace drawing_test
