// Sliders: the value and its clamping, arrow steps, the track and the
// value a point stands for, bubble and bar drags, and the layout boxes.

#include "../UiTestBase.h"
#include "ScrollTestBase.h"

#include "dslib/core/Input.h"
#include "dslib/ui/Slider.h"

#include <climits>

namespace slider_test {

using namespace dslib;
using namespace uitest;
using namespace scrolltest;

namespace {

// A free slider with another range; no slider operation changes it.
class RangedSlider : public HorizontalSlider {
public:
    // The id 7 is what the clamping test expects in the events. The limits are set after the base
    // class has built itself, so they replace the ones it chose.
    RangedSlider(int min, int max, int granularity) : HorizontalSlider(7, "", "", "", "", false, false)
    {
        // Limits and step size are 16-bit values, while setValue() takes 32 bits. That is why the
        // clamping cases can ask for INT_MIN and INT_MAX.
        m_min = std::int16_t(min);
        m_max = std::int16_t(max);
        m_granularity = std::int16_t(granularity);
    }
};

InputEvent pen(bool down, bool wasDown, int x, int y)
{
    // The two flags tell the stages of a touch apart: down and not down before is the start, down
    // twice is a held pen, and up after down is the lift.
    InputEvent e;
    e.touching = down;
    e.touchingLastFrame = wasDown;
    e.x = std::uint16_t(x);
    e.y = std::uint16_t(y);
    return e;
}

class SliderTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The pressed pictures are 2 pixels higher than the resting ones, 10 against 8 for the bar
        // and 12 against 10 for the bubble. The drag test reads the look of a part from its
        // height.
        solid("bar_up", 100, 8);
        solid("bar_down", 100, 10);
        solid("vbar_up", 8, 100);
        solid("bub_up", 10, 10);
        solid("bub_down", 12, 12);
        // This bar is just as long as the bubble, which leaves a track of length zero.
        solid("wide_up", 10, 8);
        for (const char* arrow : {"la", "ra"})
            art(arrow, {{"_up", 0x40E040FF}, {"_down", 0xE04040FF}, {"_go_down", 0x4040E0FF}, {"_go_up", 0xE0E040FF}},
                8);
    }
    void solid(const std::string& name, int w, int h, const std::vector<writer::RdtParam>& params = {})
    {
        scrolltest::solid(library, name, w, h, 0xFFFFFFFF, params);
    }
    // One frame of a tree: update walk, then the draw walk (buttons settle once drawn).
    static void tick(Object& root)
    {
        root.updateTree();
        drawTree(root);
    }
    Object root;
};

} // namespace

TEST_F(SliderTest, SetValueClampsAndRoundsBelowTheMaximumOnly)
{
    struct Case {
        const char* name;
        int min, max, granularity;
        std::int32_t request, expected;
    } const cases[] = {
        {"above the range", 0, 100, 1, 250, 100},
        {"below the range", 0, 100, 1, -4, 0},
        {"inside", 0, 100, 1, 37, 37},
        {"lowest input", 0, 100, 1, INT_MIN, 0},
        {"highest input", 0, 100, 1, INT_MAX, 100},
        {"rounded down to the step", 0, 95, 10, 37, 30},
        {"just below the maximum", 0, 95, 10, 94, 90},
        {"the maximum off the grid", 0, 95, 10, 95, 95},
        {"above a maximum off the grid", 0, 95, 10, 500, 95},
        {"a minimum off the grid stays the lowest", 5, 100, 10, 7, 5},
        {"no step size", 0, 100, 0, 37, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RangedSlider slider(c.min, c.max, c.granularity);
        // The value is brought to the minimum before the log listens, so each case starts from a
        // known value inside its range and the log sees the request alone.
        slider.setValue(c.min);
        SliderLog log;
        slider.subscribe(&log);
        // With a step of 10 and a maximum of 95, 94 is rounded down to 90 but 95 stays, so the end
        // can be reached off the grid. With a minimum of 5, 7 rounded down to 0 would leave the
        // range, so 5 is expected. A step of 0 means no rounding.
        slider.setValue(c.request);
        EXPECT_EQ(slider.getValue(), c.expected);
        // An event is due just when the value really moves away from the minimum; a request that
        // ends there again sends none.
        const std::vector<Pair> events =
            c.expected == c.min ? std::vector<Pair>{} : std::vector<Pair>{{c.expected, c.min}};
        EXPECT_EQ(log.pairs, events);
        for (std::uint32_t id : log.ids)
            EXPECT_EQ(id, 7u);
    }
}

TEST_F(SliderTest, TheSameValueSendsNothingButPlacesTheBubbleAgain)
{
    auto* slider = new HorizontalSlider(3, "bar", "bub", "", "", false, false);
    slider->setFlags(slider->getFlags() | Object::FLAG_OWNED);
    root.add(slider);
    slider->setValue(37);
    tick(root);
    const Vec placed = slider->getBubble().getPosition();
    SliderLog log;
    slider->subscribe(&log);
    // The bubble is moved away by hand so that the test can tell whether setting the same value
    // puts it back. The place is worked out in the next update, hence the tick before the
    // comparison.
    slider->getBubble().setPosition(px(0, 0));
    slider->setValue(37);
    tick(root);
    EXPECT_TRUE(log.pairs.empty());
    EXPECT_EQ(slider->getBubble().getPosition(), placed);
}

TEST_F(SliderTest, EachArrowPressArmsOneStep)
{
    auto* slider = new HorizontalSlider(3, "bar", "bub", "la", "ra", false, false);
    slider->setFlags(slider->getFlags() | Object::FLAG_OWNED);
    root.add(slider);
    SliderLog log;
    slider->subscribe(&log);
    NewButton& start = *slider->getStartArrow();
    NewButton& end = *slider->getEndArrow();
    // Lifts the pen and lets the arrow come to rest, so that the next press starts from the same
    // state. Without these rounds it would meet an arrow in transition.
    auto settle = [&](NewButton& arrow) {
        penUp(arrow);
        for (int i = 0; i < 4; ++i)
            tick(root);
    };

    penDown(start); // already at the minimum
    tick(root);
    settle(start);
    // The step down from 0 is clamped to 0 again, and an unchanged value sends no event.
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(slider->getValue(), 0);

    penDown(end); // a quick tap: one step
    tick(root);
    settle(end);
    EXPECT_EQ(log.take(), (std::vector<Pair>{{1, 0}}));

    penDown(end); // held until the arrow settles down: one step more
    for (int i = 0; i < 6; ++i)
        tick(root);
    // The press itself steps from 1 to 2, and the arrow reaching its pressed state steps from 2 to
    // 3. The rest of the six rounds add nothing, so holding an arrow does not repeat.
    EXPECT_EQ(log.take(), (std::vector<Pair>{{2, 1}, {3, 2}}));
    settle(end);

    penDown(start);
    tick(root);
    settle(start);
    // One step back from 3. That this is the sole event also shows that letting go of the end
    // arrow sent nothing.
    EXPECT_EQ(log.take(), (std::vector<Pair>{{2, 3}}));
}

TEST_F(SliderTest, TheTrackIsTheBarOrItsVulnerableBoxLessTheBubble)
{
    // The box is given by its corner and its size: from x 10, 60 wide, so it ends at 70. It is
    // shorter than the picture of 100, which shows which of the two the track follows.
    solid("tracked_up", 100, 8, {writer::rdtParamBox("vulnerablebox", 10, 0, 60, 8, 0, 0)});
    struct Case {
        const char* name;
        bool vertical;
        const char* bar;
        Box absTrack;
        Vec touch;
        int value;
    } const cases[] = {
        // The bar at (20, 40), 100 long; the bubble 10 long.
        {"horizontal, the bar's box", false, "bar", pxBox(20, 40, 110, 48), px(65, 0), 50},
        {"horizontal, the start", false, "bar", pxBox(20, 40, 110, 48), px(20, 0), 0},
        {"horizontal, the end", false, "bar", pxBox(20, 40, 110, 48), px(110, 0), 100},
        {"horizontal, before the start", false, "bar", pxBox(20, 40, 110, 48), px(11, 0), -10},
        {"vertical, the bar's box", true, "vbar", pxBox(20, 40, 28, 130), px(0, 85), 50},
        // The box (10, 0)-(70, 8) moved by the slider's place.
        {"a vulnerable box", false, "tracked", pxBox(30, 40, 80, 48), px(55, 0), 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Slider> slider;
        if (c.vertical)
            slider = std::make_unique<VerticalSlider>(1, c.bar, "bub", "", "", true, false);
        else
            slider = std::make_unique<HorizontalSlider>(1, c.bar, "bub", "", "", true, false);
        slider->setPosition(px(20, 40));
        slider->update();
        // The track is shortened by the bubble's 10 pixels at its far end, since it holds the
        // places of the bubble's near edge: 20 to 120 becomes 20 to 110, and the box of 30 to 90
        // becomes 30 to 80.
        EXPECT_EQ(slider->getAbsTrack(), c.absTrack);
        // The value is the share of the track: (65 - 20) / 90 of 100 is 50. A point before the
        // start gives -9 / 90, that is -10: the result is not clamped here, which is left to
        // setValue().
        EXPECT_EQ(slider->getValueForPos(c.touch), c.value);
    }
}

TEST_F(SliderTest, DraggingTheBubbleOrTheBarFollowsThePen)
{
    struct Case {
        const char* name;
        bool bubble;
        int upHeight, downHeight;
    } const cases[] = {{"bubble", true, 10, 12}, {"bar", false, 8, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HorizontalSlider slider(1, "bar", "bub", "", "", false, false);
        slider.setPosition(px(20, 40));
        slider.update();
        // The casts give both branches one type, the shared base of bubble and bar, so the same
        // steps run on either part.
        Slider::PartSprite& part = c.bubble ? static_cast<Slider::PartSprite&>(slider.getBubble())
                                            : static_cast<Slider::PartSprite&>(slider.getBar());
        SliderLog log;
        slider.subscribe(&log);

        part.drag(pen(true, false, 65, 44)); // the drag begins: the part looks pressed
        // The first frame just starts the drag. The pen at 65 already stands for 50, yet the value
        // stays 0 until the next frame with the pen down.
        EXPECT_EQ(slider.getValue(), 0);
        EXPECT_TRUE(part.hasFlag(Object::FLAG_DRAGGING));
        EXPECT_EQ(pxHeight(part.frameBox()), c.downHeight);

        part.drag(pen(true, true, 65, 44));
        part.drag(pen(true, true, 83, 44));
        // The track runs from 20 to 110: 65 gives 45 / 90, so 50, and 83 gives 63 / 90, so 70. The
        // bar follows the pen just as the bubble does.
        EXPECT_EQ(log.take(), (std::vector<Pair>{{50, 0}, {70, 50}}));

        // The pen lifts at 110, which would stand for 100. The value of the last held frame, 70,
        // has to remain.
        part.drag(pen(false, true, 110, 44)); // the lift changes nothing but the look
        EXPECT_EQ(slider.getValue(), 70);
        EXPECT_TRUE(log.take().empty());
        EXPECT_EQ(pxHeight(part.frameBox()), c.upHeight);
        // Of the three touch flags, the one for the previous frame is still set after the lift,
        // while the other two are cleared.
        EXPECT_EQ(part.getFlags() & (Object::FLAG_TOUCHING | Object::FLAG_DRAG_CANDIDATE | Object::FLAG_WAS_TOUCHING),
                  Object::FLAG_WAS_TOUCHING);
    }
}

TEST_F(SliderTest, ATrackNoLongerThanTheBubbleLeavesTheValue)
{
    // Bar and bubble both 10 pixels long: no way to travel.
    HorizontalSlider slider(1, "wide", "bub", "", "", false, false);
    slider.setPosition(px(20, 40));
    slider.setValue(40);
    slider.update();
    // There is no length to divide by, so the place falls back to 0 and a point gives back the
    // present value. A drag therefore sets 40 again and changes nothing.
    EXPECT_EQ(slider.getPosForValue(), 0);
    EXPECT_EQ(slider.getValueForPos(px(25, 44)), 40);
    slider.getBubble().drag(pen(true, false, 25, 44));
    slider.getBubble().drag(pen(true, true, 29, 44));
    EXPECT_EQ(slider.getValue(), 40);
}

TEST_F(SliderTest, BoxesAndArrowPlaces)
{
    struct Case {
        const char* name;
        bool vertical;
        const char* start;
        const char* end;
        Box box;
    } const cases[] = {
        {"horizontal: the arrows' widths are not added", false, "la", "ra", pxBox(0, 0, 100, 10)},
        {"vertical: both arrows' heights are added", true, "la", "ra", pxBox(0, 0, 10, 116)},
        {"vertical: a missing arrow counts nothing", true, "la", "", pxBox(0, 0, 10, 108)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Slider> slider;
        if (c.vertical)
            slider = std::make_unique<VerticalSlider>(1, "vbar", "bub", c.start, c.end, false, true);
        else
            slider = std::make_unique<HorizontalSlider>(1, "bar", "bub", c.start, c.end, false, true);
        // Across, the thicker part counts, the bubble with 10 against the bar's 8. Along, the
        // vertical slider has 8 + 100 + 8 = 116, or 108 with one arrow, while the horizontal one
        // stays at the bar's 100.
        EXPECT_EQ(slider->getBoundingBox(), c.box);
        // A slider built without an arrow returns a null pointer for it, so callers have to check
        // before they use one.
        EXPECT_EQ(slider->getEndArrow() != nullptr, c.end[0] != '\0');
        // The parts follow the slider when the relative flag is given.
        EXPECT_TRUE(slider->getBar().hasFlag(Object::FLAG_RELATIVE_TO_PARENT));
    }

    HorizontalSlider h(1, "bar", "bub", "la", "ra", false, false);
    h.setPosition(px(120, 40));
    EXPECT_EQ(h.getBar().getPosition(), px(120, 40));
    // The arrows stand 50 pixels, half the bar's length, to either side of the slider's x of 120,
    // and 4 pixels above its y of 40.
    EXPECT_EQ(h.getStartArrow()->getPosition(), px(70, 36));
    EXPECT_EQ(h.getEndArrow()->getPosition(), px(170, 36));
    EXPECT_FALSE(h.getBar().hasFlag(Object::FLAG_RELATIVE_TO_PARENT));
    EXPECT_EQ(h.getChildren().front(), &h.getBubble()) << "the bubble takes a touch before the bar";
}

TEST_F(SliderTest, DumpTextAndDisabling)
{
    HorizontalSlider h(4, "bar", "bub", "la", "ra", false, false);
    h.setValue(37);
    const std::string text = h.toString();
    const std::string tail = "::<Slider: [value=37] [min=0] [max=100] [granularity=1]>::<HorizontalSlider>";
    // The text before the tail belongs to the base classes and is not pinned here. The check
    // guards the subtraction below, which would wrap around for a shorter text.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_NE(text.find("[id=4]"), std::string::npos);

    // The slider passes the switch on to all four parts. The arrows go to their disabled state at
    // once, without a round of update and draw.
    h.setEnabled(false);
    EXPECT_FALSE(h.getBar().isEnabled());
    EXPECT_FALSE(h.getBubble().isEnabled());
    EXPECT_EQ(h.getStartArrow()->getState(), State::DISABLED_UP);
    EXPECT_EQ(h.getEndArrow()->getState(), State::DISABLED_UP);
}

} // namespace slider_test
