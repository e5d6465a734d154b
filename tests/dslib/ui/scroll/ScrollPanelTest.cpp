// Scroll panels: the window over the content, the sliders' ranges, places
// and visibility, clipping, and sliders that are replaced or go away.

#include "../UiTestBase.h"
#include "ScrollTestBase.h"

#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/ScrollPanel.h"

namespace scroll_panel_test {

using namespace dslib;
using namespace uitest;
using namespace scrolltest;

namespace {

// A part of the content: a box of the given size at a place.
NewPanel* block(int x, int y, int w, int h)
{
    auto* b = owned(new NewPanel(0, "", false));
    // The box starts at (0, 0) and the place is set apart from it. The block thus reaches to y + h
    // in the content, which is what the scroll ranges are worked out from.
    b->setBoundingBox(pxBox(0, 0, w, h));
    b->setPosition(px(x, y));
    return b;
}

class ScrollPanelTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The sizes feed the numbers in the tests: a bar of 100 with two arrows of 8 makes a
        // slider 116 long, and a bubble of 10 leaves a track of 90.
        solid("vbar_up", 8, 100);
        solid("vbub_up", 8, 10);
        solid("hbar_up", 100, 8);
        solid("hbub_up", 10, 8);
        solid("dot_up", 16, 16);
        for (const char* arrow : {"ua", "da", "la", "ra"})
            art(arrow, {{"_up", 0x40E040FF}}, 8);
        panel.setBoundingBox(pxBox(0, 0, 120, 200));
    }
    // This member hides the helper of the same name, so the call inside needs the namespace.
    // Without it the name would find this function again.
    void solid(const std::string& name, int w, int h) { scrolltest::solid(library, name, w, h); }
    ScrollPanelVerticalSlider* vertical(std::uint32_t id = 9)
    {
        return owned(new ScrollPanelVerticalSlider(id, "vbar", "vbub", "ua", "da", false));
    }
    ScrollPanelHorizontalSlider* horizontal(std::uint32_t id = 9)
    {
        return owned(new ScrollPanelHorizontalSlider(id, "hbar", "hbub", "la", "ra", false));
    }
    ScrollPanel panel{1, ""};
};

} // namespace

TEST_F(ScrollPanelTest, TallContentGetsARangeAndShrinkingContentLosesIt)
{
    ScrollPanelVerticalSlider* slider = vertical();
    panel.setVerticalSlider(slider, ScrollPanel::VER_ALIGN_RIGHT);
    EXPECT_FALSE(slider->isVisible()) << "nothing to scroll yet";
    NewPanel* tall = block(0, 0, 10, 300);
    panel.add(block(0, 0, 10, 150));
    panel.add(tall);
    // The tallest block counts, not the sum: 300 less the window's 200 leaves 100. The block of
    // 150 lies at the same place and adds nothing.
    EXPECT_EQ(slider->getMax(), 100);
    EXPECT_TRUE(slider->isVisible());
    EXPECT_EQ(slider->getPosition(), px(112, 84)) << "right edge on the panel's, bottom on the panel's";

    SliderLog log;
    slider->subscribe(&log);
    slider->setValue(40);
    EXPECT_EQ(panel.getScroll(), px(0, 40));
    EXPECT_EQ(panel.getContent().getPosition(), px(0, -40)) << "the content moved up by 40";
    EXPECT_EQ(panel.getContent().getBoundingBox(), pxBox(0, 40, 120, 240)) << "the window over the content";
    // Throws away the event of setValue(40), so that the next take shows just what the removal
    // causes.
    log.take();

    // The block of 150 that is left fits into 200, so the range falls to zero. The value has to
    // follow from 40 to 0, and the slider reports it like any other change, which moves the
    // content back.
    panel.remove(tall);
    EXPECT_EQ(slider->getMax(), 0);
    EXPECT_EQ(slider->getValue(), 0);
    EXPECT_EQ(log.take(), (std::vector<Pair>{{0, 40}}));
    EXPECT_EQ(panel.getContent().getPosition(), px(0, 0));
    EXPECT_FALSE(slider->isVisible());
}

TEST_F(ScrollPanelTest, OnlyChildrenWhollyInsideTheWindowAreDrawn)
{
    ScrollPanelVerticalSlider* slider = vertical();
    panel.setVerticalSlider(slider, ScrollPanel::VER_ALIGN_RIGHT);
    NewSpriteObject* dots[3];
    // A dot is 16 high. The second ends at 184 + 16 = 200, right on the window's edge, and still
    // counts as inside; the third ends at 206, which also gives the slider a range of 6.
    const int ys[3] = {0, 184, 190}; // inside, touching the bottom edge, partly outside
    for (int i = 0; i < 3; ++i) {
        dots[i] = owned(new NewSpriteObject(library.manager().getNonSafe("dot_up")));
        dots[i]->setPosition(px(0, ys[i]));
        panel.add(dots[i]);
    }
    auto drawn = [&] {
        std::vector<Object*> queue;
        // The render walk fills the queue with the objects that are to be drawn, so a dot that is
        // missing from it was left out by the panel.
        panel.renderTree(0, queue);
        std::vector<bool> shown;
        for (NewSpriteObject* d : dots)
            shown.push_back(std::find(queue.begin(), queue.end(), d) != queue.end());
        return shown;
    };
    EXPECT_EQ(drawn(), (std::vector<bool>{true, true, false}));
    // The window now covers 6 to 206. The last dot just fits, and the first, which starts at 0, is
    // cut at the top and drops out.
    slider->setValue(6);
    EXPECT_EQ(drawn(), (std::vector<bool>{false, true, true}));
}

TEST_F(ScrollPanelTest, SliderPartsLineUpAndARangeOfZeroKeepsTheBubbleAtTheStart)
{
    ScrollPanelVerticalSlider* v = vertical();
    ScrollPanelHorizontalSlider* h = horizontal();
    EXPECT_EQ(v->getBoundingBox(), pxBox(0, 0, 8, 116)) << "the bubble does not enter the box";
    EXPECT_EQ(h->getBoundingBox(), pxBox(0, 0, 116, 8));
    // The parts follow one another along the slider: the start arrow takes 0 to 8, the bar 8 to
    // 108, and the end arrow begins at 108.
    EXPECT_EQ(v->getBar().getPosition(), px(0, 8));
    EXPECT_EQ(v->getEndArrow()->getPosition(), px(0, 108));
    EXPECT_EQ(h->getEndArrow()->getPosition(), px(108, 0));
    EXPECT_EQ(v->getChildren().back(), &v->getBar()) << "the bar is drawn below all";

    panel.setVerticalSlider(v, ScrollPanel::VER_ALIGN_RIGHT);
    panel.setHorizontalSlider(h, ScrollPanel::HOR_ALIGN_BOTTOM);
    // The bubble is placed by update(). Both ranges are still zero here, so no share of the track
    // can be worked out from the value, and the bubble has to rest at the start, behind the arrow.
    v->update();
    h->update();
    EXPECT_EQ(v->getBubble().getPosition(), px(0, 8));
    EXPECT_EQ(h->getBubble().getPosition(), px(8, 0));

    panel.add(block(0, 0, 300, 500));
    // Content of 300 by 500 in a window of 120 by 200 leaves 180 across and 300 down. Both values
    // are therefore the highest ones and push the bubbles to the far end.
    v->setValue(300);
    h->setValue(180);
    v->update();
    h->update();
    EXPECT_EQ(v->getBubble().getPosition(), px(0, 8 + 90)) << "the end of a 90 pixel track";
    EXPECT_EQ(h->getBubble().getPosition(), px(8 + 90, 0));
}

TEST_F(ScrollPanelTest, BothSlidersMeetAtTheCornerAndScrollTheirOwnAxis)
{
    ScrollPanelVerticalSlider* v = vertical(5);
    ScrollPanelHorizontalSlider* h = horizontal(5);
    panel.setVerticalSlider(v, ScrollPanel::VER_ALIGN_RIGHT);
    panel.setHorizontalSlider(h, ScrollPanel::HOR_ALIGN_BOTTOM);
    // Both sliders came with id 5. The panel gives them ids of its own, 0 for the vertical and 1
    // for the horizontal one, so an id set by the caller does not last.
    EXPECT_EQ(v->getId(), 0u);
    EXPECT_EQ(h->getId(), 1u);
    // The vertical slider ends on the horizontal one's top edge, the
    // horizontal one on the vertical one's left edge.
    EXPECT_EQ(v->getPosition(), px(120 - 8, 200 - 116 - 8));
    EXPECT_EQ(h->getPosition(), px(120 - 116 - 8, 200 - 8));

    NewPanel* wide = block(0, 0, 300, 260);
    panel.add(wide);
    // The ranges use the panel's full size, 300 - 120 and 260 - 200. The 8 pixels that each slider
    // covers are not taken off the window.
    EXPECT_EQ(h->getMax(), 180);
    EXPECT_EQ(v->getMax(), 60);
    h->setValue(25);
    v->setValue(7);
    EXPECT_EQ(panel.getContent().getPosition(), px(-25, -7));
    EXPECT_EQ(wide->getParent(), &panel.getContent()) << "an added object scrolls";
    EXPECT_EQ(v->getParent(), &panel) << "a slider does not";
    EXPECT_EQ(v->getPosition(), px(112, 76));

    const std::string text = panel.toString();
    // The dump names the horizontal slider first, although the vertical one was set first.
    EXPECT_LT(text.find(" [horizontal="), text.find(" [vertical="));
    EXPECT_NE(text.find("::<ScrollPanelHorizontalSlider>]"), std::string::npos);
}

TEST_F(ScrollPanelTest, SlidersThatAreReplacedClearedOrDestroyed)
{
    panel.add(block(0, 0, 10, 300));
    ScrollPanelVerticalSlider* first = vertical();
    panel.setVerticalSlider(first, ScrollPanel::VER_ALIGN_RIGHT);
    panel.setVerticalSlider(first, ScrollPanel::VER_ALIGN_RIGHT); // the same owned slider: kept, not deleted
    // The slider is used right after this, so the test stops here if the second call dropped it.
    ASSERT_EQ(panel.getVerticalSlider(), first);
    first->setValue(30);
    EXPECT_EQ(panel.getScroll(), px(0, 30));

    // Cleared: the owned slider goes, the scroll keeps its last value.
    panel.setVerticalSlider(nullptr, ScrollPanel::VER_ALIGN_RIGHT);
    EXPECT_EQ(panel.getVerticalSlider(), nullptr);
    // With content of 300 in a window of 200 a scroll of 30 is still in range, so taking the
    // slider away gives no reason to move the content.
    EXPECT_EQ(panel.getScroll(), px(0, 30));

    // A slider that is not the panel's survives being replaced and no longer scrolls it.
    ScrollPanelVerticalSlider kept(0, "vbar", "vbub", "", "", false);
    panel.setVerticalSlider(&kept, ScrollPanel::VER_ALIGN_RIGHT);
    panel.setVerticalSlider(vertical(), ScrollPanel::VER_ALIGN_RIGHT);
    EXPECT_EQ(kept.getParent(), nullptr);
    // Its own range still allows 90, but the panel no longer listens, so the scroll stays at 30.
    kept.setValue(90);
    EXPECT_EQ(panel.getScroll(), px(0, 30));

    // A set slider that is destroyed leaves its direction empty.
    delete panel.getVerticalSlider();
    EXPECT_EQ(panel.getVerticalSlider(), nullptr);
    auto* h = horizontal();
    panel.setHorizontalSlider(h, ScrollPanel::HOR_ALIGN_BOTTOM);
    // This is the other way for a slider to go: it is marked, and the update walk takes it out of
    // the panel's children. The panel must drop its own pointer then too.
    h->setFlags(h->getFlags() | Object::FLAG_REMOVE_PENDING);
    panel.updateTree();
    EXPECT_EQ(panel.getHorizontalSlider(), nullptr);
    panel.setBoundingBox(pxBox(0, 0, 100, 100)); // lays out again without them
}

TEST_F(ScrollPanelTest, AHugeContentGetsTheLargestRange)
{
    ScrollPanelVerticalSlider* slider = vertical();
    panel.setVerticalSlider(slider, ScrollPanel::VER_ALIGN_RIGHT);
    panel.add(block(0, 0, 10, 40000));
    // The true range is 40000 - 200 = 39800, more than a signed 16-bit value can hold. It is cut
    // to 32767; cast directly it would wrap to -25736 and the slider would have nothing to scroll.
    EXPECT_EQ(slider->getMax(), 32767);
    EXPECT_TRUE(slider->isVisible());
}

} // namespace scroll_panel_test
