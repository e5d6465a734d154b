// The map controller and its control methods over a layer that keeps its
// position in full 20.12 precision.

#include "WorldFixture.h"

#include <memory>
#include <string>

#include "dslib/world/MapController.h"

namespace map_controller_test {

using namespace dslib;
using namespace worldtest;

namespace {

// A controller whose own objects claim the touch while `claim` is set.
class Map : public BaseMapController {
public:
    Map(BaseTouchControlMethod* t, BaseKeypadControlMethod* k) : BaseMapController(0, t, k) {}
    bool isChildEvent(const Event<InputEvent>&) override { return claim; }
    void childReceive(const Event<InputEvent>&) override { ++childEvents; }
    bool claim = false;
    int childEvents = 0;
};

class Log : public BaseTouchControlMethod {
public:
    void onNoTouch() override { calls += "n"; }
    void onTouchTrigger(const basic_sVector<int>&) override { calls += "T"; }
    void onTouchUpdate(const basic_sVector<int>&) override { calls += "u"; }
    void onTouchUntrigger(const basic_sVector<int>&) override { calls += "U"; }
    std::string calls;
};

class MapControllerTest : public ::testing::Test {
protected:
    void SetUp() override { MapLayerAccess::install(&layers); }
    void TearDown() override { MapLayerAccess::install(nullptr); }

    // One frame of input: the pen at (x, y) when down, keys held.
    void frame(Map& map, bool down, double x = 0, double y = 0, std::uint16_t keys = 0)
    {
        InputEvent e;
        e.touching = down;
        e.touchingLastFrame = m_wasDown;
        e.x = static_cast<std::uint16_t>(down ? x : m_x);
        e.y = static_cast<std::uint16_t>(down ? y : m_y);
        e.lastX = static_cast<std::uint16_t>(m_x);
        e.lastY = static_cast<std::uint16_t>(m_y);
        e.keys = keys;
        e.lastKeys = m_keys;
        if (down) {
            m_x = x;
            m_y = y;
        }
        m_wasDown = down;
        m_keys = keys;
        const Event<InputEvent> event{nullptr, &e, nullptr, 0};
        map.receive(event);
    }
    double layerX() const { return layers.position.x.raw() / double(PX); }
    double layerY() const { return layers.position.y.raw() / double(PX); }

    PreciseLayers layers;
    bool m_wasDown = false;
    double m_x = 0, m_y = 0;
    std::uint16_t m_keys = 0;
};

TEST_F(MapControllerTest, DraggingHasADeadZoneAndASpeedLimitThatCatchesUp)
{
    Map map(new DragControlMethod(0, 8, 0), nullptr);
    ASSERT_EQ(layers.position, BaseMapController::ms_startPosition);
    frame(map, true, 100, 100);
    frame(map, true, 102, 100); // 2 pixels: inside the dead zone
    EXPECT_EQ(layerX(), 96);
    frame(map, true, 104, 100); // 4 pixels from the start: the view moves against the pen
    EXPECT_EQ(layerX(), 92);
    // A 30-pixel jump: the capped step is the 20.12 factor 1092 applied by a
    // rounded product, 32760 units, a hair short of 8 pixels.
    frame(map, true, 134, 100);
    EXPECT_EQ(layers.position.x.raw(), 92 * PX - 32760);
    std::vector<int> xs;
    for (int i = 0; i < 4; ++i) {
        frame(map, true, 134, 100); // held still: catching up
        xs.push_back(layers.position.x.raw());
    }
    // Each capped step falls a few units short of 8 pixels (32761, 32755);
    // the rest, 6.007 pixels, reaches the target 96 - 34 exactly.
    EXPECT_EQ(xs, (std::vector<int>{311311, 278556, 62 * PX, 62 * PX}));
}

TEST_F(MapControllerTest, TheDragSpeedCapIsAFixedPointFactor)
{
    struct Case {
        const char* name;
        int x, y;             // the change, 20.12
        unsigned maxSpeed;    // whole pixels
        int cappedX, cappedY; // 20.12
    };
    const Case cases[] = {
        {"10 pixels capped to 8: factor 3276", 10 * PX, 0, 8, 32760, 0},
        {"6 and 8 (length 10) capped to 5: factor 2048", 6 * PX, -8 * PX, 5, 3 * PX, -4 * PX},
        {"a length of 8.9 pixels is 8 whole pixels: not capped", 8 * PX + 3686, 0, 8, 8 * PX + 3686, 0},
        {"2.5 and 30 pixels: x in the dead zone, y capped to 8", 10240, 30 * PX, 8, 0, 32760},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragControlMethod method(0, c.maxSpeed, 0);
        basic_uVector<int> change = basic_uVector<int>::fromRaw(c.x, c.y, 0);
        method.massageChange(change);
        EXPECT_EQ(change.x.raw(), c.cappedX);
        EXPECT_EQ(change.y.raw(), c.cappedY);
        EXPECT_EQ(change.z.raw(), 0);
    }
}

TEST_F(MapControllerTest, ReleasedDragsGlideUntilFrictionStopsThem)
{
    struct Case {
        const char* name;
        int friction;
        int glideFrames;
    };
    // 9.75, 9.5, ... 0.25: the 40th frame brings it to rest.
    const Case cases[] = {{"friction a quarter pixel", 1024, 39}, {"no friction", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_wasDown = false;
        Map map(new DragControlMethod(0, 32, c.friction), nullptr);
        frame(map, true, 100, 100);
        frame(map, true, 90, 100); // the last change: 10 pixels a frame
        EXPECT_EQ(layerX(), 106);
        frame(map, false); // release
        std::vector<double> steps;
        for (int i = 0; i < 60; ++i) {
            const double before = layerX();
            frame(map, false);
            if (layerX() != before) steps.push_back(layerX() - before);
        }
        ASSERT_EQ(int(steps.size()), c.glideFrames);
        if (!steps.empty()) {
            EXPECT_EQ(steps[0], 9.75);
            EXPECT_EQ(steps[1], 9.5);
            EXPECT_EQ(steps.back(), 0.25);
        }
    }
}

TEST_F(MapControllerTest, HoldingThePenAwayScrollsLikeAJoystick)
{
    struct Case {
        const char* name;
        double offset;
        double perFrame;
    };
    const Case cases[] = {{"10 pixels: a step of 1.9995, one whole pixel a frame", 10, 1},
                          {"25 pixels: capped to 3", 25, 3},
                          {"3 pixels: below one pixel a step", 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_wasDown = false;
        Map map(new DragScrollControlMethod(0), nullptr);
        frame(map, true, 100, 100);
        for (int i = 1; i <= 3; ++i) {
            frame(map, true, 100 + c.offset, 100);
            EXPECT_EQ(layerX(), 96 + i * c.perFrame);
        }
        frame(map, false);
    }
}

TEST_F(MapControllerTest, ScrollToBringsATappedPointToTheCentre)
{
    ScreenSize screen(256, 192);
    auto* method = new ScrollToControlMethod(0, BaseMapController::ms_startPosition, 4);
    Map map(method, nullptr);
    frame(map, true, 128 + 100, 96); // a one-frame tap 100 pixels right of the centre
    frame(map, false);               // the release frame does not scroll
    EXPECT_EQ(layerX(), 96);
    int frames = 0;
    while (!method->isScrollToComplete() && frames < 100) {
        const double before = layerX();
        frame(map, false);
        EXPECT_EQ(layerX() - before, 4);
        ++frames;
    }
    EXPECT_EQ(frames, 25);
    EXPECT_EQ(layerX(), 196);
    EXPECT_EQ(layerY(), 264);
    // Holding the pen there scrolls on, the target set anew each frame.
    frame(map, true, 228, 96);
    frame(map, true, 228, 96);
    frame(map, true, 228, 96);
    EXPECT_EQ(layerX(), 204);
}

TEST_F(MapControllerTest, TheDirectionKeysMoveAtTheSpeedAlongTheDiagonalToo)
{
    struct Case {
        const char* name;
        std::uint16_t keys;
        int dx, dy; // 20.12
    };
    const Case cases[] = {
        {"right", KEY_RIGHT, 4 * PX, 0},
        {"right and down", KEY_RIGHT | KEY_DOWN, 11584, 11584}, // 2.828125 each
        {"up and left", KEY_UP | KEY_LEFT, -11584, -11584},
        {"left and right", KEY_LEFT | KEY_RIGHT, 0, 0},
        {"A alone", KEY_A, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map(new Log(), new DPadControlMethod(0, 4));
        m_keys = 0;
        const basic_uVector<int> before = layers.position;
        frame(map, false, 0, 0, c.keys);
        EXPECT_EQ(layers.position.x.raw() - before.x.raw(), c.dx);
        EXPECT_EQ(layers.position.y.raw() - before.y.raw(), c.dy);
        frame(map, false, 0, 0, 0);
    }
}

TEST_F(MapControllerTest, MapItemsMoveWithTheLayerAndHideOffScreen)
{
    ScreenSize screen(320, 240);
    Object root;
    auto item = std::make_unique<Object>();
    item->setFlag(Object::FLAG_OWNED, false);
    item->setBoundingBox(pxBox(0, 0, 16, 16));
    item->setPosition(px(300, 100));
    root.add(item.get());
    Map map(new DragControlMethod(0, 100, 0), nullptr);
    map.registerMapItem(item.get());
    map.updateMapItemPositions();
    EXPECT_EQ(item->getPosition(), px(204, -164));
    EXPECT_FALSE(item->isVisible());
    map.changeMapItemPosition(item.get(), px(300, 300));
    EXPECT_EQ(item->getPosition(), px(204, 36));
    EXPECT_TRUE(item->isVisible());
    // An item that left the tree is dropped at the next update.
    root.remove(item.get());
    map.updateMapItemPositions();
    EXPECT_TRUE(map.getMapItems().empty());
}

TEST_F(MapControllerTest, AHeldTouchAndAClaimedTouchDoNotReachTheMap)
{
    auto* log = new Log();
    Map map(log, nullptr);
    m_wasDown = true; // the pen was already down when the map opened
    frame(map, true, 10, 10);
    frame(map, true, 12, 10);
    frame(map, false);
    frame(map, false);
    EXPECT_EQ(log->calls, "nnUn");

    log->calls.clear();
    frame(map, true, 10, 10); // down
    map.claim = true;
    frame(map, true, 20, 10); // the controller's own object takes it
    map.claim = false;
    frame(map, true, 30, 10); // given back while the pen is down: a fresh trigger
    frame(map, true, 31, 10);
    EXPECT_EQ(log->calls, "TTu");
    EXPECT_EQ(map.childEvents, 8); // every event: claimed ones instead of the map, the rest after it
}

} // namespace

} // namespace map_controller_test
