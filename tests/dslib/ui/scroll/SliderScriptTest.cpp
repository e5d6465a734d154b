// A touch script on a real engine frame loop over the full service table
// drags a slider's bubble along its bar, beyond its end and back, then
// touches the bar further on.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../../world/EngineLoop.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Ref.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/Screens.h"
#include "dslib/ui/Slider.h"
#include "support/PenScript.h"
#include "support/SceneFixtures.h"

namespace slider_script_test {

using namespace dslib;

namespace {

HorizontalSlider* g_slider = nullptr;

void addArt(const std::string& name, int w, int h, std::uint32_t rgba)
{
    testsupport::SpriteFrameSpec f;
    f.width = w;
    f.height = h;
    f.rgba = rgba;
    const std::string stored = getNormalizedPaths(name.c_str(), std::uint32_t(name.size())).back();
    theDSLib->resourceManager->add(stored, testsupport::makeSprite({f}));
}

// A bar 100 pixels long at (185, 100), a bubble 10 pixels wide: the track
// runs from x 185 to 275, 0.9 pixels per unit.
struct SliderState : GameState {
    static const GameStateID ID;
    SliderState()
    {
        theDSLib->screens->init(SCREENS_ONE_FULL, 0);
        addArt("bar_up", 100, 8, 0x808080FF);
        addArt("bub_up", 10, 10, 0x40E040FF);
        addArt("bub_down", 10, 10, 0xE04040FF);
        g_slider = new HorizontalSlider(4, "bar", "bub", "", "", false, false);
        g_slider->setFlags(g_slider->getFlags() | Object::FLAG_OWNED);
        g_slider->setPosition(basic_sVector<int>(185, 100, 0));
        theDSLib->screens->getTopRoot()->add(g_slider);
    }
    ~SliderState() override { g_slider = nullptr; }
    GameStateID getId() const override { return ID; }
};
const GameStateID SliderState::ID = GameState::initAndGetId<SliderState>(false, "SliderState");

class SliderScript : public worldtest::EngineLoop<SliderState> {
protected:
    void beforeGame() override
    {
        pen = new testsupport::ScriptedPen();
        table.input->registerInputSource(Ref<InputSource>(pen));
    }
    testsupport::ScriptedPen* pen = nullptr;
};

} // namespace

TEST_F(SliderScript, ThePenDragsTheBubbleAndTouchesTheBar)
{
    for (int i = 0; i < 30 && !g_slider; ++i)
        frame();
    ASSERT_NE(g_slider, nullptr);
    for (int i = 0; i < 10; ++i) // the wipe into the state ends
        frame();

    struct Step {
        int x, y;
        int value; // after the frame
    };
    const Step script[] = {
        {190, 105, 0},                   // down on the bubble: the drag begins
        {208, 105, 25},                  // 23 pixels along
        {230, 105, 50}, {300, 105, 100}, // beyond the end: the highest value
        {212, 105, 30},                  // back
        {-1, -1, 30},                    // lifted: no change
        {-1, -1, 30},   {250, 104, 30},  // down on the bar further on: the drag begins
        {250, 104, 72},                  // the bar's value is taken from the second frame on
        {-1, -1, 72},
    };
    std::vector<int> values, expected;
    int bubbleAtLift = 0;
    for (const Step& s : script) {
        pen->next = {s.x, s.y};
        frame();
        values.push_back(g_slider->getValue());
        expected.push_back(s.value);
        if (&s == &script[6]) bubbleAtLift = g_slider->getBubble().getAbsPosition().x.raw() >> 12;
    }
    EXPECT_EQ(values, expected);
    EXPECT_EQ(bubbleAtLift, 185 + 27) << "the bubble rides the track at 0.9 pixels per unit";
}

} // namespace slider_script_test
