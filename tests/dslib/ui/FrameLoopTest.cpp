// A touch script played through the engine's real frame: input hub, root
// object, touch dispatch and tree update, then the draw walk.

#include "UiTestBase.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "support/PenScript.h"

#include <memory>

namespace frame_loop_test {

using namespace dslib;
using namespace uitest;

namespace {

class ScriptRoot : public RootObject {
public:
    ~ScriptRoot() override = default;
};

class FrameLoopTest : public UiTest {
protected:
    testsupport::PenHarness pen;
};

} // namespace

TEST_F(FrameLoopTest, APenScriptPressesAButton)
{
    art("play", {{"_up", 0x40E040FF}, {"_down", 0xE04040FF}, {"_go_down", 0x4040E0FF}, {"_go_up", 0xE0E040FF}});
    ScriptRoot root;
    auto* button = new NewButton(12, "play", false);
    button->setFlags(button->getFlags() | Object::FLAG_OWNED);
    button->setPosition(px(20, 20));
    root.add(button);
    EventLog log;
    button->subscribe(&log);

    const std::pair<int, int> script[] = {{-1, -1}, {25, 25}, {26, 27}, {30, 30},
                                          {80, 80}, {-1, -1}, {-1, -1}, {-1, -1}};
    std::vector<std::vector<Pair>> perFrame;
    for (const auto& at : script) {
        pen.frame(root, at.first, at.second);
        drawTree(root);
        perFrame.push_back(log.take());
    }
    const std::vector<std::vector<Pair>> expected = {
        {},
        {{State::GO_DOWN, State::UP}},
        {{State::DOWN, State::GO_DOWN}}, // the press animation ended, the button drawn
        {},
        {}, // moving off the button does not cancel the touch
        {{State::GO_UP, State::DOWN}},
        {{State::UP, State::GO_UP}},
        {},
    };
    EXPECT_EQ(perFrame, expected);
    for (std::uint32_t id : log.ids)
        EXPECT_EQ(id, 12u);
    EXPECT_EQ(button->getState(), State::UP);
}

} // namespace frame_loop_test
