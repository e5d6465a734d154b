/*
 * Drives the input hub from simulated button and touch events and checks the event it sends in
 * each engine frame. The helpers queue platform samples, a hub update reads them through the
 * registered source, and a recorder keeps a copy of what the hub sent. Samples therefore have to
 * be pushed before the frame that should see them, and several may be pushed before one frame. The
 * tests cover press and release edges, frame counters, nested disabling and hubs without a source.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devices/CEventQueues.h"
#include "dslib/core/Input.h"
#include "dslib/core/PhysicalInput.h"
#include "port/TouchStack.h"

namespace input_test {

using namespace dslib;

namespace {

constexpr int32_t kPenDown = 0;
constexpr int32_t kPenUp = 3;

// What the host's touch pump does with one sample (force for a pen-up).
void pushTouch(int32_t x, int32_t y, int32_t phase)
{
    const int32_t sample[3] = {x, y, phase};
    DSLIBI_RegisterTouches(1, sample, phase == kPenUp);
}

// The value is the complete set of buttons held, not a change, so pressing 0 releases everything.
void pressButtons(uint32_t state)
{
    Corvane::Halvex::tButtonData data{state, 0, 0};
    physicalInput::buttonQueue().Notify(Corvane::Halvex::CButtonMessage(data));
}

struct Recorder : Listener<InputEvent> {
    std::vector<InputEvent> events;
    void receive(const Event<InputEvent>& e) override { events.push_back(e.getData()); }
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hub receives the source through a Ref; m_source is a plain pointer that the fixture
        // does not delete.
        m_source = new physicalInput();
        m_hub.registerInputSource(Ref<InputSource>(m_source));
        m_hub.subscribe(&m_rec);
    }

    // Runs one engine frame and returns the event it produced. The reference points into the
    // recorder's vector and may dangle after the next frame, so tests that need the event later
    // copy it.
    const InputEvent& frame()
    {
        m_hub.update();
        return m_rec.events.back();
    }

    Input m_hub;
    physicalInput* m_source = nullptr;
    // Declared after the hub, so it is destroyed first, while still subscribed.
    Recorder m_rec;
};

TEST_F(InputTest, ButtonsMapToEngineKeys)
{
    struct Case {
        uint32_t platform;
        uint16_t engine;
    };
    // Bits are mapped one by one and combined: 0x011 is 0x010 and 0x001, giving 0x0001 | 0x0040 =
    // 0x0041. The bit 0x800 has no engine key and gives 0.
    const Case cases[] = {
        {0x001, 0x0040}, {0x002, 0x0080}, {0x004, 0x0010}, {0x008, 0x0020}, {0x010, 0x0001},
        {0x020, 0x0002}, {0x040, 0x0200}, {0x080, 0x0100}, {0x100, 0x0008}, {0x200, 0x2000},
        {0x400, 0x0004}, {0x800, 0x0000}, {0x011, 0x0041},
    };
    for (const Case& c : cases)
        EXPECT_EQ(physicalInput::mapButtons(c.platform), c.engine) << std::hex << c.platform;
}

TEST_F(InputTest, HeldButtonIsNotANewPressAndOnlyTheNewestEventCounts)
{
    pressButtons(0x010);
    const InputEvent first = frame();
    EXPECT_TRUE(first.keyWentDown(KEY_A));

    const InputEvent held = frame(); // no event: the state stays
    EXPECT_EQ(held.keys, KEY_A);
    EXPECT_EQ(held.lastKeys, KEY_A);
    EXPECT_FALSE(held.keyWentDown(KEY_A));

    // Released and pressed again before the frame: only the newest state counts.
    pressButtons(0);
    // The last frame ended with the button held and the newest state has it held again, so no edge
    // is left to report.
    pressButtons(0x010);
    EXPECT_FALSE(frame().keyWentDown(KEY_A));

    // Pressed and released within one host frame: never seen.
    pressButtons(0);
    // This frame takes in the release, so the short press that follows starts from a state with no
    // keys held.
    frame();
    pressButtons(0x020);
    pressButtons(0);
    const InputEvent missed = frame();
    EXPECT_EQ(missed.keys, 0);
    EXPECT_EQ(missed.lastKeys, 0);
}

// A title started again in the same program gets a new input source: a
// button held or pending when the last one went starts out released.
TEST_F(InputTest, ANewSourceStartsWithNoButtonHeldOrPending)
{
    pressButtons(0x010);
    EXPECT_EQ(frame().keys, KEY_A);
    pressButtons(0x030);
    struct Case {
        const char* name;
        bool pending;
    };
    for (const Case c : {Case{"held", false}, Case{"held and a newer state pending", true}}) {
        SCOPED_TRACE(c.name);
        // The state is queued before the new source is constructed, so setting up that source has
        // to discard it.
        if (c.pending) pressButtons(0x020);
        Input hub;
        Recorder rec;
        hub.registerInputSource(Ref<InputSource>(new physicalInput()));
        hub.subscribe(&rec);
        hub.update();
        ASSERT_FALSE(rec.events.empty());
        EXPECT_EQ(rec.events.back().keys, 0);
        EXPECT_EQ(rec.events.back().lastKeys, 0);
    }
}

TEST_F(InputTest, PressAndReleaseInOneHostFrameSpanTwoEngineFrames)
{
    // Both samples are queued before any frame runs. They must not be merged, or a quick tap would
    // be lost; compare buttons, where only the newest state counts.
    pushTouch(100, 50, kPenDown);
    pushTouch(100, 50, kPenUp);

    const InputEvent press = frame();
    EXPECT_TRUE(press.isNewPress());
    EXPECT_EQ(press.framesTouched, 1);
    EXPECT_EQ(press.x, 100);
    EXPECT_EQ(press.y, 50);

    const InputEvent release = frame();
    EXPECT_TRUE(release.isRelease());
    EXPECT_EQ(release.framesUntouched, 1u);
    EXPECT_EQ(release.framesTouched, 0);
    // The release still reports where the pen was last seen.
    EXPECT_EQ(release.lastX, 100);

    EXPECT_EQ(frame().framesUntouched, 2u);
}

TEST_F(InputTest, HeldTouchCountsFramesAndReportsItsDelta)
{
    pushTouch(40, 40, kPenDown);
    frame();
    pushTouch(30, 45, kPenDown);
    const InputEvent moved = frame();
    EXPECT_EQ(moved.framesTouched, 2);
    // The delta is the current position minus the last one, in raw fixed-point units: 30 - 40
    // gives -10 pixels.
    EXPECT_EQ(moved.getTouchDelta().x.raw(), -10 * 4096);
    EXPECT_EQ(moved.getTouchDelta().y.raw(), 5 * 4096);
    EXPECT_EQ(moved.getTouchDelta().z.raw(), 0);
    EXPECT_EQ(moved.getTouchPos().x.raw(), 30 * 4096);
    EXPECT_EQ(moved.getLastTouchPos().y.raw(), 40 * 4096);
}

TEST_F(InputTest, DisableWhilePenDownGivesOneReleaseAfterTheEnable)
{
    pushTouch(10, 20, kPenDown);
    EXPECT_TRUE(frame().touching);

    m_hub.disable(INPUT_SOURCE_ALL, INPUT_BOTH);
    EXPECT_FALSE(m_hub.isEnabled(INPUT_SOURCE_ALL, INPUT_BOTH));
    pressButtons(0x010);
    pushTouch(10, 20, kPenDown);
    // While input is off the hub still sends an event, with touch and keys cleared and the
    // untouched counter held at 0.
    const InputEvent off = frame();
    EXPECT_EQ(off.touching, 0);
    EXPECT_EQ(off.touchingLastFrame, 0);
    EXPECT_EQ(off.keys, 0);
    EXPECT_EQ(off.framesUntouched, 0u);

    m_hub.enable(INPUT_SOURCE_ALL, INPUT_BOTH);
    // The touch that was cut off is ended first, so this sample must not count as a press in the
    // same frame. Only the sample after the release starts a new touch.
    pushTouch(10, 20, kPenDown); // samples of the pen still held
    const InputEvent back = frame();
    EXPECT_TRUE(back.isRelease());
    EXPECT_EQ(back.framesUntouched, 1u);

    pushTouch(10, 20, kPenDown);
    EXPECT_TRUE(frame().isNewPress());
}

// No touch was interrupted here, so enabling has no release to deliver.
TEST_F(InputTest, DisableWhilePenUpGivesNoRelease)
{
    m_hub.disable(INPUT_SOURCE_ALL, INPUT_BOTH);
    frame();
    m_hub.enable(INPUT_SOURCE_ALL, INPUT_BOTH);
    const InputEvent back = frame();
    EXPECT_FALSE(back.isRelease());
    EXPECT_FALSE(back.touching);
}

TEST_F(InputTest, EnableCountsNeedAsManyEnablesAsDisables)
{
    struct Case {
        int disables;
        int enables;
        bool enabled;
    };
    // Two disables and one enable leave one disable outstanding, so input stays off. Surplus
    // enables are dropped, so one disable after three enables still switches input off.
    const Case cases[] = {{2, 1, false}, {2, 2, true}, {1, 2, true}, {0, 3, true}};
    for (const Case& c : cases) {
        // A new hub for each case keeps the counts of one case out of the next.
        Input hub;
        auto* src = new physicalInput();
        hub.registerInputSource(Ref<InputSource>(src));
        for (int i = 0; i < c.disables; ++i)
            hub.disable(INPUT_SOURCE_ALL, INPUT_BOTH);
        for (int i = 0; i < c.enables; ++i)
            hub.enable(INPUT_SOURCE_ALL, INPUT_BOTH);
        EXPECT_EQ(hub.isEnabled(INPUT_SOURCE_ALL, INPUT_BOTH), c.enabled) << c.disables << "/" << c.enables;
        // Disabling all sources and both kinds must also show when asking about touch on a single
        // source.
        EXPECT_EQ(hub.isEnabled(INPUT_SOURCE_DEVICE, INPUT_TOUCH), c.enabled);
        // Extra enables are not banked: one disable always disables again.
        hub.disable(INPUT_SOURCE_ALL, INPUT_BOTH);
        EXPECT_FALSE(hub.isEnabled(INPUT_SOURCE_ALL, INPUT_BOTH));
    }
}

TEST_F(InputTest, KeysAloneCanBeSwitchedOff)
{
    m_hub.disable(INPUT_SOURCE_ALL, INPUT_KEYS);
    pressButtons(0x010);
    pushTouch(5, 5, kPenDown);
    const InputEvent e = frame();
    EXPECT_EQ(e.keys, 0);
    EXPECT_TRUE(e.touching);
    m_hub.enable(INPUT_SOURCE_ALL, INPUT_KEYS);
    // No button event is sent after the enable, so the press made while keys were off must still
    // be remembered as held.
    EXPECT_EQ(frame().keys, KEY_A);
}

TEST_F(InputTest, PenUpWithoutAPenDownIsNoTouch)
{
    // A lifted pen whose press was dropped (the queue was emptied in between)
    // must not start a touch that nothing would ever end.
    pushTouch(70, 80, kPenUp);
    const InputEvent e = frame();
    EXPECT_EQ(e.touching, 0);
    EXPECT_EQ(e.framesTouched, 0);
}

TEST_F(InputTest, HubRegistersASourceOnceAndAnswersFalseWithoutOne)
{
    // This is the source the fixture already registered, so the list must not grow.
    m_hub.registerInputSource(Ref<InputSource>(m_hub.getSources().front()));
    EXPECT_EQ(m_hub.getSources().size(), 1u);

    Input empty;
    EXPECT_FALSE(empty.isEnabled(INPUT_SOURCE_ALL, INPUT_BOTH));
    Recorder rec;
    empty.subscribe(&rec);
    // A hub without sources still sends one event per update, with no keys and no touch.
    empty.update();
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].keys, 0);
    EXPECT_EQ(rec.events[0].touching, 0);
}

} // namespace

} // namespace input_test
