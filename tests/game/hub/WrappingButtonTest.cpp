// The hub's wrapping button: its press and release events, the touch test
// that folds the pen's world point through the seam and runs on every frame
// of a touch, and its art drawn across the seam on real GL pixels.
#include "../foundation/ActorFixture.h"

#include <utility>
#include <vector>

#include "dslib/core/Input.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/Screens.h"
#include "game/foundation/FactoryWrapSpriteObject.h"
#include "game/hub/ScrollingButton.h"
#include "support/GlContext.h"

namespace wrapping_button_test {

using namespace actortest;
using dslib::ButtonState;
using game::ScrollingButton;

namespace {

using Pair = std::pair<int, int>; // (state, previous)

// A 256-pixel world seen through a 64 x 48 screen; camera 1's eye is the
// window's top-left corner, as the level puts it.
constexpr int kWorld = 256;
constexpr int kScreenW = 64, kScreenH = 48;

class EventLog : public dslib::Listener<dslib::ButtonEvent> {
public:
    void receive(const dslib::Event<dslib::ButtonEvent>& e) override
    {
        pairs.emplace_back(e.getData().state, e.getData().previous);
        senders.push_back(e.getData().button);
    }
    std::vector<Pair> take() { return std::exchange(pairs, {}); }
    std::vector<Pair> pairs;
    std::vector<const dslib::Component*> senders;
};

class WrappingButtonTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        dslib::LCD_WIDTH = kScreenW;
        dslib::LCD_HEIGHT = kScreenH;
        table.camera2D->m_worldSize = px(kWorld, 200);
        table.screens = new dslib::Screens();
        table.screens->addCamera(dslib::Camera3D::ORTHOGRAPHIC,
                                 dslib::basic_sBox<int>(px(0, 0, 1), px(kScreenW, kScreenH, 100)), true, "camera2d");
        table.screens->addCamera(dslib::Camera3D::PERSPECTIVE,
                                 dslib::basic_sBox<int>(px(-165, 124, 1), px(165, -124, 100)), true, "world");
        eyeAt(0);
        // 16 x 16 art, pivot at its top-left corner; the press and release
        // animations run two frames.
        art("full", {{"_up", {1}}, {"_down", {1}}, {"_go_down", {1, 1}}, {"_go_up", {1, 1}}});
        art("plain", {{"_up", {1}}, {"_down", {1}}});
        art("intro", {{"_up", {1}}, {"_intro", {1, 1}}});
        art("dis", {{"_up", {1}}, {"_disabled_up", {1}}});
    }
    void TearDown() override
    {
        delete table.screens;
        table.screens = nullptr;
        ActorTest::TearDown();
    }
    void art(const std::string& base, std::initializer_list<std::pair<const char*, std::vector<std::uint16_t>>> states,
             std::uint32_t rgba = 0xFFFFFFFF)
    {
        for (const auto& [suffix, durations] : states) {
            std::vector<testsupport::SpriteFrameSpec> frames;
            for (std::uint16_t d : durations) {
                testsupport::SpriteFrameSpec f;
                f.duration = d;
                f.rgba = rgba;
                frames.push_back(f);
            }
            library->add(base + suffix, frames);
        }
    }
    // Camera 1's window starts at world x.
    void eyeAt(double x)
    {
        table.screens->getCamera(1)->positionCamera(dslib::basic_uVector<int>(px(x, 0, 1)),
                                                    dslib::basic_uVector<int>(px(x, 0, 0)),
                                                    dslib::basic_uVector<int>(px(0, 1, 0)));
    }
    static dslib::InputEvent pen(int x, int y, bool down, bool wasDown = false)
    {
        dslib::InputEvent e;
        e.x = static_cast<std::uint16_t>(x);
        e.y = static_cast<std::uint16_t>(y);
        e.touching = down;
        e.touchingLastFrame = wasDown;
        return e;
    }
    // What the touch walk leaves on a button when the pen goes down on it or leaves it.
    static void press(dslib::Object& b)
    {
        b.setFlags((b.getFlags() & ~dslib::Object::FLAG_WAS_TOUCHING) | dslib::Object::FLAG_TOUCHING);
        b.touch(dslib::InputEvent());
        b.setFlag(dslib::Object::FLAG_WAS_TOUCHING, true);
    }
    static void release(dslib::Object& b)
    {
        b.setFlags((b.getFlags() & ~dslib::Object::FLAG_TOUCHING) | dslib::Object::FLAG_WAS_TOUCHING);
        b.touch(dslib::InputEvent());
        b.setFlag(dslib::Object::FLAG_WAS_TOUCHING, false);
    }
    // One frame of the hub's loop for the button: update, then drawing.
    static void frame(ScrollingButton& b)
    {
        b.update();
        b.render();
        if (b.getSprite()) b.getSprite()->update();
    }
};

TEST_F(WrappingButtonTest, TapsSendTheirEventsInOrder)
{
    struct Case {
        const char* name;
        const char* art;
        bool liftEarly; // the pen goes up before the press animation has ended
        std::vector<Pair> down, pressed, up, released;
    } cases[] = {
        {"all art, press drawn before the release",
         "full",
         false,
         {{ButtonState::GO_DOWN, ButtonState::UP}},
         {{ButtonState::DOWN, ButtonState::GO_DOWN}},
         {{ButtonState::GO_UP, ButtonState::DOWN}},
         {{ButtonState::UP, ButtonState::GO_UP}}},
        {"all art, lifted while going down",
         "full",
         true,
         {{ButtonState::GO_DOWN, ButtonState::UP}},
         {},
         {{ButtonState::DOWN, ButtonState::GO_DOWN}, {ButtonState::GO_UP, ButtonState::DOWN}},
         {{ButtonState::UP, ButtonState::GO_UP}}},
        {"no move art: each move passes on at once",
         "plain",
         false,
         {{ButtonState::GO_DOWN, ButtonState::UP}, {ButtonState::DOWN, ButtonState::GO_DOWN}},
         {},
         {{ButtonState::GO_UP, ButtonState::DOWN}, {ButtonState::UP, ButtonState::GO_UP}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollingButton b(4, c.art, false);
        EventLog log;
        b.subscribe(&log);
        press(b);
        EXPECT_EQ(log.take(), c.down);
        b.update();
        EXPECT_TRUE(log.take().empty()) << "nothing moves on before the button has been drawn";
        if (!c.liftEarly) {
            for (int i = 0; i < 3; ++i)
                frame(b);
            EXPECT_EQ(log.take(), c.pressed);
        }
        release(b);
        EXPECT_EQ(log.take(), c.up);
        for (int i = 0; i < 3; ++i)
            frame(b);
        EXPECT_EQ(log.take(), c.released);
        EXPECT_EQ(b.getState(), ButtonState::UP);
        for (const dslib::Component* sender : log.senders)
            EXPECT_EQ(sender, &b);
    }

    // A listener that asks for the release as soon as the press lands: the
    // frame update passes through DOWN and GO_UP to UP in one go.
    struct Releaser : dslib::Listener<dslib::ButtonEvent> {
        ScrollingButton* button = nullptr;
        void receive(const dslib::Event<dslib::ButtonEvent>& e) override
        {
            if (e.getData().state == ButtonState::DOWN) button->setState(ButtonState::GO_UP, true);
        }
    } releaser;
    ScrollingButton b(1, "full", false);
    EventLog log;
    releaser.button = &b;
    b.subscribe(&releaser);
    b.subscribe(&log);
    b.setState(ButtonState::GO_DOWN, false);
    b.render();
    b.getSprite()->update();
    b.getSprite()->update();
    b.update();
    EXPECT_EQ(log.take(), (std::vector<Pair>{{ButtonState::DOWN, ButtonState::GO_DOWN},
                                             {ButtonState::GO_UP, ButtonState::DOWN},
                                             {ButtonState::UP, ButtonState::GO_UP}}));
    EXPECT_EQ(b.getState(), ButtonState::UP);
}

TEST_F(WrappingButtonTest, IntroEnablingAndDescription)
{
    // The intro plays once, then the button is up without telling anyone.
    ScrollingButton intro(0, "intro", false);
    EventLog log;
    intro.subscribe(&log);
    EXPECT_EQ(intro.getState(), ButtonState::INTRO);
    for (int i = 0; i < 4; ++i)
        frame(intro);
    EXPECT_EQ(intro.getState(), ButtonState::UP);
    EXPECT_TRUE(log.take().empty());

    // Enabling a pressed button puts it up silently; disabling always tints,
    // disabled art or not.
    for (const char* name : {"plain", "dis"}) {
        SCOPED_TRACE(name);
        ScrollingButton b(0, name, false);
        b.subscribe(&log);
        b.setState(ButtonState::DOWN, false);
        b.setEnabled(true);
        EXPECT_EQ(b.getState(), ButtonState::UP);
        b.setEnabled(false);
        EXPECT_EQ(b.getState(), ButtonState::DISABLED_UP);
        EXPECT_EQ(b.getSprite()->getColor(), 0x4210);
        press(b);
        EXPECT_EQ(b.getState(), ButtonState::DISABLED_UP) << "a disabled button takes no touches";
        b.setEnabled(true);
        EXPECT_EQ(b.getSprite()->getColor(), 0x7FFF);
        EXPECT_TRUE(log.take().empty());
    }

    ScrollingButton b(0, "plain", false);
    EXPECT_NE(b.toString().find("::<Button: [state=UP]>"), std::string::npos) << b.toString();
    b.setState(static_cast<ButtonState::Type>(12), false);
    EXPECT_NE(b.toString().find("[state=UNKNOWN]>"), std::string::npos) << b.toString();
    EXPECT_TRUE(b.instanceOf(17));
    EXPECT_TRUE(b.instanceOf(5));
}

TEST_F(WrappingButtonTest, TheTouchTestFoldsThePenThroughTheSeamOnEveryFrame)
{
    struct Case {
        const char* name;
        double eyeX, buttonX;
        dslib::InputEvent event;
        bool touched;
    } cases[] = {
        // Window -16 .. 48: screen x 4 is world -12, that is 244.
        {"left of the world's start comes in at its end", -16, 244, pen(4, 20, true), true},
        {"the box's last pixel, ends included", -16, 244, pen(15, 31, true), true},
        {"one pixel beyond it", -16, 244, pen(16, 20, true), false},
        {"one pixel before it", -16, 244, pen(3, 20, true), false},
        // Window 208 .. 272: screen x 56 is world 264, that is 8.
        {"past the world's end comes in at its start", 208, 4, pen(56, 20, true), true},
        {"a world x of exactly the width is 0", 208, 0, pen(48, 20, true), true},
        {"a box reaching past the end cannot be touched there", 208, 250, pen(50, 20, true), false},
        {"no seam: the window's offset only", 100, 110, pen(12, 20, true), true},
        {"a pen held since an earlier frame still counts", 100, 110, pen(12, 20, true, true), true},
        {"a pen that is up never counts", 100, 110, pen(12, 20, false, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eyeAt(c.eyeX);
        ScrollingButton b(0, "plain", false);
        b.setCameraIndex(1);
        b.setSwappedCameraIndex(1);
        b.setPosition(px(c.buttonX, 16));
        EXPECT_EQ(b.checkTouching(c.event, true), c.touched);
        EXPECT_FALSE(b.checkTouching(c.event, false)) << "outside the touch tree nothing counts";
    }

    // A held pen that the world carries off the button ends the touch even
    // though the touching flag is still set.
    eyeAt(100);
    ScrollingButton b(0, "plain", false);
    b.setCameraIndex(1);
    b.setPosition(px(110, 16));
    b.setFlag(dslib::Object::FLAG_TOUCHING, true);
    eyeAt(140);
    EXPECT_FALSE(b.checkTouching(pen(12, 20, true, true), true));
}

class WrappingButtonDrawingTest : public WrappingButtonTest {
protected:
    void SetUp() override
    {
        WrappingButtonTest::SetUp();
        scene = std::make_unique<testsupport::DrawingScene>(kScreenW, kScreenH);
        if (!scene->ok()) GTEST_SKIP() << scene->gl.error();
    }
    void TearDown() override
    {
        scene.reset();
        WrappingButtonTest::TearDown();
    }
    std::unique_ptr<testsupport::DrawingScene> scene;
};

TEST_F(WrappingButtonDrawingTest, ItsArtShowsOnWhicheverSideOfTheSeamIsInView)
{
    art("red", {{"_up", {1}}, {"_down", {1}}}, 0xFF0000FF);
    art("green", {{"_up", {1}}}, 0x00FF00FF);
    ScrollingButton nearStart(0, "red", false), nearEnd(1, "green", false);
    for (ScrollingButton* b : {&nearStart, &nearEnd}) {
        b->setCameraIndex(1);
        b->setSwappedCameraIndex(1);
    }
    nearStart.setPosition(px(4, 8));
    nearEnd.setPosition(px(244, 24));
    // Pressing swaps the state sprite's art; it still draws through the seam.
    nearStart.setState(ButtonState::DOWN, false);

    struct Shot {
        const char* name;
        double eyeX;
        int redAt, greenAt; // screen x of each square, -1 when out of sight
        const char* golden;
    } shots[] = {
        {"looking across the end", 208, 52, 36, "button_across_end.png"},
        {"looking across the start", -16, 20, 4, "button_across_start.png"},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        eyeAt(s.eyeX);
        scene->begin(40, 40, 40);
        scene->commandBuffer->setGlobalModelviewTranslate(-int(s.eyeX * ONE), 0, 0);
        for (ScrollingButton* b : {&nearStart, &nearEnd}) {
            b->render();
            b->getSprite()->render();
        }
        const testsupport::Image img = scene->end();
        EXPECT_EQ(img.pixel(s.redAt, 8), 0xFF0000FFu);
        EXPECT_EQ(img.pixel(s.redAt - 1, 8), 0x282828FFu);
        EXPECT_EQ(img.pixel(s.greenAt, 24), 0x00FF00FFu);
        EXPECT_EQ(img.pixel(s.greenAt - 1, 24), 0x282828FFu);
        EXPECT_TRUE(
            testsupport::matchesGolden(img, testsupport::sourcePath(std::string("game/hub/golden/") + s.golden), 2));
    }
}

} // namespace

} // namespace wrapping_button_test
