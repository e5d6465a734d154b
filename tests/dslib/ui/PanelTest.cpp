/*
 * Checks how panels report their box, clip their children and read JSON, and how a border panel
 * lays out up to nine sprites around or inside its box. The border tests rest on small sprites
 * that the fixture adds to the library under a base name plus a suffix for each piece. This has to
 * happen before a panel is given that name, since the pieces come from the art found then. Setting
 * a box or reading JSON places the pieces, and check() compares their position, size and
 * visibility.
 */
#include "UiTestBase.h"

#include "dslib/render/BillboardNewSprite.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewBorderPanel.h"
#include "dslib/ui/NewPanel.h"
#include "dslib/ui/Panel.h"

namespace panel_test {

using namespace dslib;
using namespace uitest;

namespace {

class PanelTest : public UiTest {};

class Boxed : public Object {
public:
    // The box starts at the child's own origin, so its position alone decides where it lies in the
    // panel.
    Boxed(int w, int h) { setBoundingBox(pxBox(0, 0, w, h)); }
};

} // namespace

TEST_F(PanelTest, ClippingIsWholeChildrenToThePixel)
{
    NewPanel panel(0, "", false);
    panel.setBoundingBox(pxBox(0, 0, 20, 20));
    panel.setClip(true);
    struct Case {
        int x, y;
        bool shown;
    };
    // The panel is 20 pixels wide and high and the child 5. At 15 the child ends at 20, exactly on
    // the edge, and is shown; at 16 it ends at 21 and is hidden as a whole. At -1 a single pixel
    // outside is enough.
    const Case cases[] = {{15, 0, true}, {16, 0, false}, {0, 15, true}, {0, 16, false}, {-1, 0, false}, {0, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        auto* child = new Boxed(5, 5);
        // The child is made touchable so that clipping alone decides what isChildTouchable
        // answers.
        child->setFlags(child->getFlags() | Object::FLAG_OWNED | Object::FLAG_TOUCHABLE);
        child->setPosition(px(c.x, c.y));
        panel.add(child);
        EXPECT_EQ(panel.isChildVisible(child), c.shown);
        EXPECT_EQ(panel.isChildTouchable(child), c.shown);
        panel.remove(child);
    }
    panel.setClip(false);
    // This child is never added: the panel judges it by its position, and with clipping off even
    // (100, 100) passes.
    Boxed far(5, 5);
    far.setPosition(px(100, 100));
    EXPECT_TRUE(panel.isChildVisible(&far));
}

TEST_F(PanelTest, BackgroundBoxAutoFitAndJson)
{
    art("bg", {{"", 0x404040FF}}, 24);
    NewPanel panel(0, "bg", false);
    EXPECT_EQ(panel.getBoundingBox(), pxBox(0, 0, 24, 24));
    panel.setBoundingBox(pxBox(0, 0, 5, 5));
    EXPECT_EQ(panel.getBoundingBox(), pxBox(0, 0, 24, 24)) << "the background's box wins";
    // The 5 by 5 box was stored while the art's box was being reported, and comes back once the
    // background is gone.
    panel.setResourceName("", false);
    EXPECT_EQ(panel.getBackground(), nullptr);
    EXPECT_EQ(panel.getBoundingBox(), pxBox(0, 0, 5, 5));

    NewPanel fit(0, "", false);
    const Json::JsonValue v = testsupport::parseJson(R"({"autoFit": true, "color": [40, 10, -1]})");
    fit.assignFromJsonData(&v);
    // Both 40 and -1 end up as 31, the highest five-bit value, so a negative component does not
    // become 0. Packed, this gives 31 + 320 + 31744 = 32095.
    EXPECT_EQ(fit.getColor(), 31 + 10 * 32 + 31 * 1024);
    Boxed a(5, 5), b(2, 2);
    // The child covers (-10, -10) to (-5, -5), wholly outside, so it adds nothing to the fitted
    // box.
    a.setPosition(px(-10, -10));
    fit.add(&a);
    EXPECT_EQ(fit.getBoundingBox(), pxBox(0, 0, 0, 0)) << "never left of or above the origin";
    b.setPosition(px(30, 7));
    fit.add(&b);
    // The far corner is b's position plus its size, (30 + 2, 7 + 2), while the near corner stays
    // at the origin despite the child at -10. Removing b shrinks the box again.
    EXPECT_EQ(fit.getBoundingBox(), pxBox(0, 0, 32, 9));
    fit.remove(&b);
    EXPECT_EQ(fit.getBoundingBox(), pxBox(0, 0, 0, 0));
    // Both children are declared after the panel and so destroyed before it; they have to be taken
    // out first, or the panel would keep pointers to dead objects.
    fit.remove(&a);

    NewPanel both(0, "", false);
    const Json::JsonValue w = testsupport::parseJson(R"({"boundingBox": [1, 2, 3, 4], "autoFit": true, "clip": true})");
    both.assignFromJsonData(&w);
    EXPECT_FALSE(both.isAutoFit()) << "a box in the same pass keeps auto fit from being read";
    EXPECT_TRUE(both.isClipping());
    EXPECT_EQ(both.getBoundingBox(), pxBox(1, 2, 3, 4));
    EXPECT_TRUE(both.instanceOf(6) && both.instanceOf(5) && !both.instanceOf(1));

    Panel legacy(0, nullptr, 0);
    legacy.setScale(Vec::fromRaw(8192, 8192, 8192));
    // Without a background there is nothing to carry the scale, so the request for 2.0 reads back
    // as ones.
    EXPECT_EQ(legacy.getScale(), VECTOR_ONES);
    EXPECT_TRUE(legacy.instanceOf(6) && legacy.instanceOf(5));
}

namespace {

class BorderPanelTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        const std::uint32_t corner = 0xFF0000FF, edge = 0x00FF00FF, centre = 0x0000FFFF;
        auto piece = [this](const std::string& name, int w, int h, std::uint32_t colour) {
            testsupport::SpriteFrameSpec f;
            f.width = w;
            f.height = h;
            f.rgba = colour;
            library.add(name, {f});
        };
        // Edges are one pixel long in the direction they are stretched and 4 pixels thick, like
        // the corners. All expected numbers below build on that 4.
        piece("frame", 1, 1, centre);
        piece("frame_top", 1, 4, edge);
        piece("frame_bottom", 1, 4, edge);
        piece("frame_left", 4, 1, edge);
        piece("frame_right", 4, 1, edge);
        for (const char* c : {"_tl", "_tr", "_bl", "_br"})
            piece(std::string("frame") + c, 4, 4, corner);
        // This set has two corners and no other piece, for the case of incomplete art.
        piece("corners_tl", 4, 4, corner);
        piece("corners_br", 4, 4, corner);
    }
    struct Expect {
        NewBorderPanel::Piece piece;
        int x, y, w, h;
        bool shown;
    };
    // Corners are expected with size (0, 0) and edges with a size along their length only. A
    // missing piece ends this helper through ASSERT_NE, which skips the remaining entries, but the
    // calling test goes on.
    static void check(const NewBorderPanel& panel, const std::vector<Expect>& expected)
    {
        for (const Expect& e : expected) {
            SCOPED_TRACE(int(e.piece));
            NewSpriteObject* p = panel.getPiece(e.piece);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->getPosition(), px(e.x, e.y));
            EXPECT_EQ(p->getSprite()->m_size, px(e.w, e.h));
            EXPECT_EQ(p->isVisible(), e.shown);
        }
    }
    using P = NewBorderPanel;
};

} // namespace

TEST_F(BorderPanelTest, NinePieceLayoutInsideAndAround)
{
    NewBorderPanel panel(0, "frame");
    panel.setBoundingBox(pxBox(10, 10, 50, 40));
    // The box is 40 by 30 and the border lies inside it. The right corners start at 50 - 4 = 46
    // and the bottom ones at 40 - 4 = 36; edges and centre get 40 - 8 = 32 across and 30 - 8 = 22
    // down.
    check(panel, {{P::TOP_LEFT, 10, 10, 0, 0, true},
                  {P::TOP_RIGHT, 46, 10, 0, 0, true},
                  {P::BOTTOM_LEFT, 10, 36, 0, 0, true},
                  {P::BOTTOM_RIGHT, 46, 36, 0, 0, true},
                  {P::TOP, 14, 10, 32, 0, true},
                  {P::BOTTOM, 14, 36, 32, 0, true},
                  {P::LEFT, 10, 14, 0, 22, true},
                  {P::RIGHT, 46, 14, 0, 22, true},
                  {P::CENTRE, 14, 14, 32, 22, true}});
    // Narrower than its two top corners: top edge and centre hide, corners overlap.
    panel.setBoundingBox(pxBox(0, 0, 8, 20));
    // Across, 8 - 4 - 4 leaves 0, which hides the centre although it would be 12 high. The left
    // edge depends on the height alone, 20 - 8 = 12, and stays.
    check(panel, {{P::TOP, 4, 0, 0, 0, false},
                  {P::CENTRE, 4, 4, 0, 12, false},
                  {P::LEFT, 0, 4, 0, 12, true},
                  {P::TOP_RIGHT, 4, 0, 0, 0, true}});
    panel.setInnerBorder(false);
    panel.setBoundingBox(pxBox(10, 10, 50, 40));
    // The border now lies outside the box: corners move out by 4, to 10 - 4 = 6 and to 50 and 40,
    // while edges and centre take the full 40 by 30.
    check(panel, {{P::TOP_LEFT, 6, 6, 0, 0, true},
                  {P::TOP_RIGHT, 50, 6, 0, 0, true},
                  {P::BOTTOM_LEFT, 6, 40, 0, 0, true},
                  {P::BOTTOM_RIGHT, 50, 40, 0, 0, true},
                  {P::TOP, 10, 6, 40, 0, true},
                  {P::BOTTOM, 10, 40, 40, 0, true},
                  {P::LEFT, 6, 10, 0, 30, true},
                  {P::RIGHT, 50, 10, 0, 30, true},
                  {P::CENTRE, 10, 10, 40, 30, true}});

    // Only corners: placed, nothing else, no error.
    NewBorderPanel corners(0, "corners");
    corners.setBoundingBox(pxBox(0, 0, 20, 20));
    // getPiece answers null for a piece without art, so callers have to test for it.
    EXPECT_EQ(corners.getPiece(P::TOP), nullptr);
    EXPECT_EQ(corners.getPiece(P::BOTTOM_RIGHT)->getPosition(), px(16, 16));
    EXPECT_TRUE(corners.instanceOf(7) && corners.instanceOf(6) && corners.instanceOf(5));
}

TEST_F(BorderPanelTest, JsonInOnePassWithAnOuterBorderShowsEdgesAndCentre)
{
    NewBorderPanel panel(0, "");
    const Json::JsonValue v = testsupport::parseJson(
        R"({"resource": "frame", "hasInnerBorder": false, "boundingBox": [10, 10, 50, 40], "color": [40, -1, 10]})");
    EXPECT_EQ(panel.assignFromJsonData(&v), 1);
    // The panel started without any pieces, yet one pass gives the same places as setting the
    // border and box by hand.
    check(panel, {{P::TOP, 10, 6, 40, 0, true}, {P::CENTRE, 10, 10, 40, 30, true}, {P::LEFT, 6, 10, 0, 30, true}});
    EXPECT_EQ(panel.getColor(), 31 + 31 * 32 + 10 * 1024);
    EXPECT_EQ(panel.getPiece(P::TOP)->getColor(), panel.getColor());

    // Colour set before the pieces exist does not reach them; opacity does.
    NewBorderPanel later(0, "");
    later.setColor(0x001F);
    later.setOpacity(1000);
    later.setResource("frame");
    EXPECT_EQ(later.getPiece(P::TOP)->getColor(), 0x7FFF);
    EXPECT_EQ(later.getPiece(P::TOP)->getOpacity(), 1000);

    // With properties on, pieces are anchored at their art's corner.
    testsupport::SpriteFrameSpec off;
    off.width = off.height = 4;
    off.originX = 2;
    off.originY = 3;
    library.add("shifted_tl", {off});
    // The flag is static and shared by all border panels. It has to be on while the constructor
    // loads the pieces and is put back at once so that later panels are not affected.
    NewBorderPanel::ms_useProperties = true;
    NewBorderPanel shifted(0, "shifted");
    NewBorderPanel::ms_useProperties = false;
    EXPECT_EQ(shifted.getPiece(P::TOP_LEFT)->getSprite()->m_pivot, px(2, 3));
}

TEST_F(BorderPanelTest, JsonNullsArePresentValues)
{
    NewBorderPanel panel(0, "frame");
    // Box and colour start from values other than those null stands for, so the checks show that
    // null really overwrites them.
    panel.setBoundingBox(pxBox(10, 10, 50, 40));
    panel.setColor(0x1234);
    // null reads as false, an empty box and colour 0: the outer frame around (0, 0).
    const Json::JsonValue nulls =
        testsupport::parseJson(R"({"hasInnerBorder": null, "boundingBox": null, "color": null})");
    EXPECT_EQ(panel.assignFromJsonData(&nulls), 1);
    EXPECT_FALSE(panel.hasInnerBorder());
    EXPECT_EQ(panel.getBoundingBox(), pxBox(0, 0, 0, 0));
    // The corner sits at 0 - 4. The centre has size 0 by 0 and still counts as visible, unlike the
    // inner border above, where no width left hides it.
    check(panel, {{P::TOP_LEFT, -4, -4, 0, 0, true}, {P::CENTRE, 0, 0, 0, 0, true}});
    EXPECT_EQ(panel.getColor(), 0);
    EXPECT_EQ(panel.getPiece(P::TOP)->getColor(), 0);

    // A null resource is the empty name: only the bare suffixes would be found.
    const Json::JsonValue resource = testsupport::parseJson(R"({"resource": null})");
    EXPECT_EQ(panel.assignFromJsonData(&resource), 1);
    EXPECT_EQ(panel.getResource(), "");
    // The pieces loaded for "frame" are dropped, not kept, when nothing is found under the new
    // name.
    EXPECT_EQ(panel.getPiece(P::TOP_LEFT), nullptr);
}

} // namespace panel_test
