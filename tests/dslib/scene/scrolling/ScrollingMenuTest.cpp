// The scrolling menu: spacing and linear step from the item count, the linear
// then eased approach, looping and end stops, held scrolling, the scale
// effect, looping visibility, and one frame halfway through a scroll on GL.

#include "dslib/scene/ScrollingMenu.h"
#include "dslib/core/Object.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/ImmediateDraw.h"
#include "port/Display.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace scrolling_menu_test {

using namespace dslib;
using Fx = X<int, 12u>;

namespace {

// A square whose side follows its scale, drawn at its position.
class Square : public Object {
public:
    void setScale(const basic_sVector<int>& scale) override { m_scale = scale.x.raw(); }
    void render() override
    {
        // The scale has 12 fraction bits: 4096 gives a side of 12 pixels and 8192 gives 24. Half
        // the side is taken off the position below, so the square grows around its centre.
        const int side = (12 * m_scale) >> 12;
        const basic_sVector<int>& at = getAbsPosition();
        drawSolidQuad(at.x.toInt() - side / 2, at.y.toInt() - side / 2, side, side, 0, getColor(), 31, 0);
    }
    int m_scale = 4096;
};

class ScrollingMenuTest : public ::testing::Test {
protected:
    // Appends to objects rather than replacing them, so a test that calls it twice must clear
    // objects first to get the count it asks for.
    void make(int count, int centre = 0)
    {
        for (int i = 0; i < count; ++i)
            objects.push_back(std::make_unique<Square>());
        std::vector<Object*> raw;
        for (auto& o : objects)
            raw.push_back(o.get());
        menu.setMenuItems(raw, centre);
    }
    int time(unsigned i) const { return menu.getObjectTime(i).raw(); }

    // Owns the squares, while the menu is handed raw pointers to them. Members are destroyed in
    // reverse order, so the menu goes first, with the squares still alive.
    std::vector<std::unique_ptr<Square>> objects;
    ScrollingMenu menu;
};

} // namespace

TEST_F(ScrollingMenuTest, FiveItemsSpaceTwentyApartAroundTheCentre)
{
    make(5, 1);
    EXPECT_EQ(menu.getItemSpacing().raw(), 81920);
    // The linear phase ends just under half a spacing (40960) from the target. The step on the
    // next line is that distance divided by 15.0, which is 2676.
    EXPECT_EQ(menu.getLinearMinTime().raw(), 40140);
    EXPECT_EQ(menu.getLinearTimeStep().raw(), (40140 << 12) / 61440);
    // The whole path is 409600 long (100.0) and its centre is 204800 (50.0). Item 4 would land at
    // 450560, past the end, so it wraps round to 40960.
    const int expected[] = {204800 - 81920, 204800, 204800 + 81920, 204800 + 2 * 81920, 204800 + 3 * 81920 - 409600};
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(time(i), expected[i]) << i;
    EXPECT_EQ(menu.getCenterObject(), objects[1].get());
    // The default path: 50 pixels left of the screen centre at the centre time.
    EXPECT_EQ(objects[1]->getPosition(), basic_sVector<int>(LCD_WIDTH_HALF - 50, LCD_HEIGHT_HALF));

    ScrollingMenu one;
    Square single;
    one.setMenuItems({&single}, 0);
    EXPECT_EQ(one.getItemSpacing().raw(), 409600);
    EXPECT_EQ(one.getObjectTime(0).raw(), 204800);
}

TEST_F(ScrollingMenuTest, AMoveRunsSixteenLinearFramesThenEasesOntoTheCentre)
{
    make(5, 2);
    menu.moveBack();
    int frames = 0;
    // One move is a spacing of 81920, run off at 2676 per frame. After 15 frames 41780 is left,
    // still at least 40140; after 16 it is 39104, so the loop ends there and easing takes over.
    while (menu.getPendingDistance().raw() >= menu.getLinearMinTime().raw()) {
        menu.update();
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    int eased = 0;
    // The limit of 40 makes a move that does not settle fail the check below instead of hanging
    // the test.
    while (menu.isMoving() && eased < 40) {
        menu.update();
        ++eased;
    }
    EXPECT_LE(eased, 31);
    // The item that was one spacing below the centre is now on it.
    EXPECT_EQ(time(1), 204800);
    EXPECT_EQ(menu.findCenterObject(), objects[1].get());
}

TEST_F(ScrollingMenuTest, LoopingTimesWrapAndExactlyTheEndStays)
{
    // The end, 409600, is kept as it is and does not become 0. One unit past it wraps to 1, and
    // one unit below 0 wraps to 409599.
    EXPECT_EQ(ScrollingMenu::clampTime(Fx::fromRaw(409600)).raw(), 409600);
    EXPECT_EQ(ScrollingMenu::clampTime(Fx::fromRaw(409601)).raw(), 1);
    EXPECT_EQ(ScrollingMenu::clampTime(Fx::fromRaw(-1)).raw(), 409599);
    EXPECT_EQ(ScrollingMenu::clampTime(Fx::fromRaw(409600 * 3 + 5)).raw(), 5);
    make(4);
    // Item 0 starts on the centre, so it is sent to 204800 + 204900 = 409700, which wraps to 100.
    menu.scrollImmediate(Fx::fromRaw(409600 - 204800 + 100));
    EXPECT_EQ(time(0), 100);
}

TEST_F(ScrollingMenuTest, WithoutLoopingTheListStopsAtItsEnds)
{
    struct Case {
        const char* name;
        bool back;
        unsigned item; // the end item that must stop on the centre
    };
    // Scrolling back raises the times, so item 0 climbs from 0 to the centre at 50. Scrolling
    // forward lowers them, so item 3 comes down from 75.
    const Case cases[] = {{"scrolling up stops the first item", true, 0}, {"scrolling down stops the last", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objects.clear();
        make(4, 2); // times 0, 25, 50, 75
        menu.setLoopingEnabled(false);
        if (c.back)
            menu.autoScrollBack();
        else
            menu.autoScrollForward();
        // The direction is held all the way through, with no call to stopScrolling, so the end
        // stop alone must halt the list. Checking in every frame also catches an overshoot that is
        // corrected later.
        for (int i = 0; i < 200; ++i) {
            menu.update();
            if (c.back)
                EXPECT_LE(time(c.item), 204800);
            else
                EXPECT_GE(time(c.item), 204800);
        }
        EXPECT_EQ(time(c.item), 204800);
        EXPECT_FALSE(menu.isMoving());
    }

    ScrollingMenu empty;
    empty.setLoopingEnabled(false);
    empty.scrollImmediate(Fx::fromRaw(4096)); // no items: nothing to read
    EXPECT_FALSE(empty.isMoving());
}

TEST_F(ScrollingMenuTest, HoldingADirectionScrollsContinuouslyAfterTheDelay)
{
    make(8, 0);
    menu.autoScrollForward();
    const int spacing = menu.getItemSpacing().raw();
    // Forward distances are negative. The first move of one spacing is queued at once, before the
    // delay has passed.
    EXPECT_EQ(menu.getPendingDistance().raw(), -spacing);
    for (int frame = 0; frame < 29; ++frame)
        menu.update();
    EXPECT_GT(menu.getPendingDistance().raw(), -spacing); // the first move is running out
    // The first pass is the 30th update, and from then on the queue is topped up: at least a
    // spacing less one step stays pending. That keeps the scroll from easing to a halt between
    // items.
    for (int frame = 0; frame < 100; ++frame) {
        menu.update();
        EXPECT_LE(menu.getPendingDistance().raw(), -spacing + menu.getLinearTimeStep().raw());
    }
    menu.stopScrolling();
    for (int frame = 0; frame < 200 && menu.isMoving(); ++frame)
        menu.update();
    EXPECT_FALSE(menu.isMoving());
    EXPECT_EQ(menu.getObjectTime(menu.getCenterIndex()).raw(), 204800);
}

TEST_F(ScrollingMenuTest, TheScaleEffectPeaksAtTheCentre)
{
    make(5, 2);
    menu.addEffect(0); // ignored
    menu.addEffect(ScrollingMenu::EFFECT_SCALE);
    // The slope is 4096 / 20.0 = 204.8, cut to 204. Over the full 20.0 it adds 4080, so the peak
    // is 8176 and not 8192. The neighbours sit exactly 20.0 away, where the effect has dropped to
    // nothing.
    menu.update();
    // About 2.0: the slope (1.0 / 20.0) is truncated before it is applied.
    EXPECT_EQ(objects[2]->m_scale, 4096 + (204 * 81920 >> 12));
    EXPECT_EQ(objects[1]->m_scale, 4096);
    EXPECT_EQ(objects[0]->m_scale, 4096);
    menu.scrollImmediate(Fx::fromRaw(40960)); // half a spacing
    menu.update();
    // Items 1 and 2 are now 10.0 either side of the centre, so both gain 204 * 10 = 2040 and share
    // the scale 6136.
    EXPECT_EQ(objects[2]->m_scale, 4096 + (204 * 40960 >> 12));
    EXPECT_EQ(objects[1]->m_scale, 4096 + (204 * 40960 >> 12));

    menu.setEffectTimeRange(Fx()); // a range of 0 applies nothing
    menu.setEffectFlags(ScrollingMenu::EFFECT_FADE);
    menu.update();
    EXPECT_EQ(objects[2]->getOpacity(), 4096);
}

TEST_F(ScrollingMenuTest, LoopingVisibilityHidesItemsThatWrapped)
{
    // The times are 50, 70, 90, 10 and 30: items 3 and 4 have wrapped and lie before item 0, so
    // they must be hidden.
    make(5, 0);
    menu.setLoopingEnabled(false);
    menu.configureLoopingVisibility(true, -1, -1);
    menu.update();
    // The last item wrapped round below the centre; only items from the first on show.
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(objects[i]->isVisible(), time(i) >= time(0)) << i;
    EXPECT_FALSE(objects[4]->isVisible());
}

TEST_F(ScrollingMenuTest, HalfwayThroughAScrollMatchesItsGoldenPicture)
{
    testsupport::GlContext gl{256, 192};
    ASSERT_TRUE(gl.ok()) << gl.error();
    gl.setPixelProjection();
    gl.clear(0, 0, 0);
    statecache_InitGLESCache();
    const int w = LCD_WIDTH, h = LCD_HEIGHT, hw = LCD_WIDTH_HALF, hh = LCD_HEIGHT_HALF;
    // Set before make, because the menu places its items using the screen's half sizes. The saved
    // values go back once drawing is done, since later tests read the same globals.
    LCD_WIDTH = 256, LCD_HEIGHT = 192, LCD_WIDTH_HALF = 128, LCD_HEIGHT_HALF = 96;

    make(6, 0);
    const unsigned short colours[6] = {0x001F, 0x03E0, 0x7C00, 0x03FF, 0x7FE0, 0x7C1F};
    for (int i = 0; i < 6; ++i)
        objects[i]->setColor(colours[i]);
    menu.setScrollingCallback(ScrollingMenu::PathFunction(&ScrollingMenu::basicHorizScrolling));
    menu.addEffect(ScrollingMenu::EFFECT_SCALE);
    menu.moveBack();
    for (int frame = 0; frame < 12; ++frame)
        menu.update();
    // The menu's update only moves and scales the squares; the test has to draw them itself.
    for (auto& o : objects)
        o->render();
    LCD_WIDTH = w, LCD_HEIGHT = h, LCD_WIDTH_HALF = hw, LCD_HEIGHT_HALF = hh;
    EXPECT_TRUE(testsupport::matchesGolden(
        gl.readPixels(), testsupport::sourcePath("dslib/scene/scrolling/golden/scrolling_menu.png"), 2, 8));
}

} // namespace scrolling_menu_test
