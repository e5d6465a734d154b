/*
 * Steps a RootObject through frames by hand and checks the order of a frame's steps, how elapsed
 * time becomes 60 Hz periods, when the vblank slot prepares a frame, and which touches reach scene
 * objects. Time comes from one nanosecond counter that the fixture installs as the static clock,
 * so a test moves time by writing that counter before it calls into the root. Subclasses of the
 * root log or count a step, mostly forwarding it to the base. The clock, input hub and clamp
 * switch are global, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/PlatformHost.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/Interrupts.h"
#include "dslib/core/RootObject.h"

namespace root_object_test {

using namespace dslib;

namespace {

int64_t g_nanos = 0;

RootObject::ClockReading fakeClock()
{
    return {g_nanos / 1'000'000'000, g_nanos % 1'000'000'000};
}

// Records the frame's virtual steps in the order the frame calls them.
class RecordingRoot : public RootObject {
public:
    std::vector<std::string> log;

    void preFrame() override
    {
        log.push_back("preFrame");
        RootObject::preFrame();
    }
    // Does not forward to the base, so frames in these tests log the step without updating the
    // tree.
    void updateTree() override { log.push_back("updateTree"); }
    void postFrame() override
    {
        log.push_back("postFrame");
        RootObject::postFrame();
    }
    void inVBlank() override
    {
        log.push_back("inVBlank:" + std::to_string(ms_frameCount));
        RootObject::inVBlank();
    }
    void receive(const Event<InputEvent>& e) override
    {
        // Tells input delivered inside run() from an event handed straight to receive().
        log.push_back(isInFrame() ? "input(in frame)" : "input");
        RootObject::receive(e);
    }
};

// A scene object that counts what the touch dispatch gives it.
class Probe : public Object {
public:
    Probe(int x0, int y0, int x1, int y1)
    {
        setBoundingBox(basic_sBox<int>(basic_sVector<int>(x0, y0, 0), basic_sVector<int>(x1, y1, 0)));
        setFlag(FLAG_TOUCHABLE, true);
    }
    bool touch(const InputEvent&) override
    {
        ++touches;
        return true;
    }
    void drag(const InputEvent& e) override
    {
        ++drags;
        Object::drag(e);
    }
    int touches = 0;
    int drags = 0;
};

class WalkCountingRoot : public RecordingRoot {
public:
    bool touchTree(const InputEvent& e, std::vector<Object*>& hits, bool allowed) override
    {
        ++walks;
        return RootObject::touchTree(e, hits, allowed);
    }
    void deliver(const InputEvent& e) { receive(Event<InputEvent>{nullptr, &e, nullptr, 0}); }
    int walks = 0;
};

InputEvent pen(bool down, bool wasDown, int x, int y, int lastX, int lastY, uint16_t framesTouched)
{
    InputEvent e;
    e.touching = down;
    e.touchingLastFrame = wasDown;
    e.x = uint16_t(x);
    e.y = uint16_t(y);
    e.lastX = uint16_t(lastX);
    e.lastY = uint16_t(lastY);
    e.framesTouched = framesTouched;
    return e;
}

class RootObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The time is set before a test builds its root, because a new root takes the current
        // clock reading as its origin.
        g_nanos = 5'000'000'000;
        RootObject::ms_clock = &fakeClock;
        gUseSingleFrame = true;
        m_saved = theDSLib->input;
        theDSLib->input = &m_hub;
    }
    void TearDown() override
    {
        // The hub is a member of the fixture and dies with it, so the global pointer must be put
        // back first.
        theDSLib->input = m_saved;
        RootObject::ms_clock = &RootObject::monotonicClock;
        gUseSingleFrame = true;
    }

    static void advanceNanos(int64_t ns) { g_nanos += ns; }

    Input m_hub;
    Input* m_saved = nullptr;
};

TEST_F(RootObjectTest, FrameRunsItsStepsInOrder)
{
    RecordingRoot root;
    root.init();
    EXPECT_TRUE(m_hub.isSubscribed(&root));
    // The count is static and carries over from earlier tests, so only its growth is compared.
    const uint32_t before = RootObject::ms_frameCount;
    root.run();
    const std::vector<std::string> expected = {
        "preFrame", "input(in frame)", "updateTree", "postFrame", "inVBlank:" + std::to_string(before),
    };
    EXPECT_EQ(root.log, expected);
    EXPECT_EQ(RootObject::ms_frameCount, before + 1);
    EXPECT_FALSE(root.isInFrame());
    EXPECT_TRUE(RootObject::m_running);
}

TEST_F(RootObjectTest, FrameTimeCountsWholePeriodsSinceTheLastFrame)
{
    struct Case {
        const char* what;
        int64_t gapNanos;
        bool singleFrame;
        int expected;
    };
    // With the clamp on, a gap of up to eight periods is kept and a longer one counts as 1: 134 ms
    // gives 8, 151 ms gives 1. The last case runs from 5.9 s to 7.0 s, so the second changes and
    // 1.1 s must still give 66.
    const Case cases[] = {
        {"one period", 17'000'000, true, 1},
        {"two periods", 34'000'000, true, 2},
        {"eight periods", 134'000'000, true, 8},
        {"nine periods, clamped", 151'000'000, true, 1},
        {"half-second stall, clamped", 500'000'000, true, 1},
        {"half-second stall, unclamped", 500'000'000, false, 30},
        {"no time at all", 0, true, 0},
        {"across a second boundary", 1'100'000'000, false, 66},
    };
    for (const Case& c : cases) {
        g_nanos = 5'000'000'000;
        RecordingRoot root;
        gUseSingleFrame = c.singleFrame;
        advanceNanos(900'000'000); // start late in a second
        // The first frame only sets the baseline; the second one measures the gap since it.
        root.preFrame();
        root.postFrame();
        advanceNanos(c.gapNanos);
        root.preFrame();
        root.postFrame();
        EXPECT_EQ(RootObject::ms_frameTime, c.expected) << c.what;
    }
}

TEST_F(RootObjectTest, StateChangeDoesNotCountAsFrameTime)
{
    RecordingRoot root;
    root.preFrame();
    root.postFrame();
    advanceNanos(2'000'000'000); // a long switch
    root.onTransition();
    advanceNanos(17'000'000);
    // The clamp would turn a wrongly counted switch of 120 periods into 1 and hide it, so it is
    // off here.
    gUseSingleFrame = false;
    root.preFrame();
    root.postFrame();
    EXPECT_EQ(RootObject::ms_frameTime, 1);
}

TEST_F(RootObjectTest, PeriodsAreTruncatedPerSecondAndSubSecondPart)
{
    RecordingRoot root; // origin at 5.0 s
    struct Case {
        int64_t after;
        int32_t periods;
    };
    // The sub-second part loses its low 8 bits before the scaling, so a period
    // counts from 16,666,880 ns on rather than from a 60th of a second.
    const Case cases[] = {
        {16'666'879, 0}, {16'666'880, 1}, {999'999'999, 59}, {1'000'000'000, 60}, {10'500'000'000, 630}};
    // 10.5 s gives 10 * 60 + 30 = 630, while one nanosecond short of a second still gives 59.
    for (const Case& c : cases) {
        g_nanos = 5'000'000'000 + c.after;
        EXPECT_EQ(RootObject::periodsNow(), c.periods) << c.after;
    }
}

// A run kept by refreshes (apphost --fast) gives the engine one period a
// refresh, whichever refresh of a second its origin falls on: no frame sees
// none, none two.
TEST_F(RootObjectTest, OnTheRefreshClockEveryRefreshIsOnePeriod)
{
    gUseSingleFrame = false;
    for (std::uint64_t origin = 0; origin < 120; ++origin) {
        g_nanos = platform::RefreshClockNs(origin);
        RecordingRoot root;
        // Starts one refresh after the root was built and expects 1 at once, so construction
        // itself serves as the previous frame.
        for (std::uint64_t refresh = origin + 1; refresh <= origin + 130; ++refresh) {
            g_nanos = platform::RefreshClockNs(refresh);
            root.preFrame();
            root.postFrame();
            ASSERT_EQ(RootObject::ms_frameTime, 1) << "origin " << origin << ", refresh " << refresh;
        }
    }
}

// A root whose frame is complete at the end of its post-frame work.
class ReadyRoot : public RecordingRoot {
public:
    void postFrame() override
    {
        RecordingRoot::postFrame();
        m_frameReady = true;
    }
};

TEST_F(RootObjectTest, VBlankSlotPreparesTheNextFrameOnlyAfterACompletedOne)
{
    ReadyRoot root;
    root.init();
    EXPECT_TRUE(RootObject::vblankHandler(&root)); // stays registered
    EXPECT_FALSE(root.isFrameReady());
    root.run();
    EXPECT_TRUE(root.isFrameReady());
    // The root is not passed in, so it is reached through its earlier registration. A completed
    // frame is there now, and preparing the next one clears the ready mark.
    Interrupts::vblankHandler(); // as the next frame starts
    EXPECT_FALSE(root.isFrameReady());
}

TEST_F(RootObjectTest, IdleInputDoesNotWalkTheTreeButAReleaseStillArrives)
{
    WalkCountingRoot root;
    root.init();
    Probe a(0, 0, 50, 50);
    root.add(&a);

    root.deliver(InputEvent());
    EXPECT_EQ(root.walks, 0);

    root.deliver(pen(true, false, 10, 10, 0, 0, 1));
    EXPECT_EQ(root.walks, 1);
    EXPECT_EQ(a.touches, 1);

    // touching is false but touchingLastFrame is true, and that is enough for one more walk, so
    // the object learns of the release.
    root.deliver(pen(false, true, 10, 10, 10, 10, 0)); // the release
    EXPECT_EQ(root.walks, 2);
    EXPECT_EQ(a.touches, 2);

    root.deliver(InputEvent()); // the last walk found nobody touching
    root.deliver(InputEvent());
    // Leaves room for one closing walk; two idle events must not cost two.
    EXPECT_LE(root.walks, 3);
    // a is destroyed before root, so it leaves the tree while both still exist.
    root.remove(&a);
}

TEST_F(RootObjectTest, ADraggedObjectHasThePenToItself)
{
    WalkCountingRoot root;
    root.init();
    Probe a(0, 0, 50, 50);
    Probe b(0, 0, 200, 200);
    a.setFlag(Object::FLAG_DRAGGABLE, true);
    root.add(&b);
    root.add(&a); // the newest child is met first

    root.deliver(pen(true, false, 10, 10, 0, 0, 1));
    ASSERT_EQ(a.touches, 1);
    root.deliver(pen(true, true, 30, 10, 10, 10, 2)); // moved more than 4 pixels
    EXPECT_EQ(RootObject::ms_pDraggedObject, &a);
    const int walks = root.walks;
    const int bTouches = b.touches;
    // The pen now rests at (100, 100), outside a's starting box and inside b's, yet b gets nothing
    // and the tree is not walked. These five events plus the one that began the drag give at least
    // six drags.
    for (int i = 0; i < 5; ++i)
        root.deliver(pen(true, true, 100, 100, 100, 100, uint16_t(3 + i)));
    EXPECT_EQ(root.walks, walks);
    EXPECT_EQ(b.touches, bTouches);
    EXPECT_GE(a.drags, 6);

    root.onTransition(); // a state change lets go of it
    EXPECT_EQ(RootObject::ms_pDraggedObject, nullptr);
    EXPECT_TRUE(root.getTouchedList().empty());
    root.remove(&a);
    root.remove(&b);
}

TEST_F(RootObjectTest, TextNamesTheRootObject)
{
    RecordingRoot root;
    const std::string text = root.toString();
    EXPECT_EQ(text.substr(text.size() - 14), "::<RootObject>");
}

} // namespace

} // namespace root_object_test
