/*
 * Drives screen wipes frame by frame without a real display and checks brightness, readiness and
 * queue length. wipeOut and wipeIn only queue a wipe; postFrame starts the next one, and the
 * vblank callbacks then move it towards its target. The tests therefore depend on the order of
 * these calls, and the fixture resets the interrupt handlers, frame delays and brightness that
 * live outside the wiper.
 */
#include "dslib/render/Wiper.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Interrupts.h"
#include "dslib/data/FileMan.h"
#include "port/Display.h"

#include <gtest/gtest.h>

#include <vector>

namespace wiper_test {

using dslib::Wiper;

namespace {

class WiperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dslib::Interrupts::init();
        // These delays are static, so they would otherwise outlive one wiper and reach the next
        // test.
        Wiper::ms_wipeFrameDelay[0] = Wiper::ms_wipeFrameDelay[1] = 0;
        DSLIBI_SetScreenBrightness(0);
    }
    void TearDown() override { dslib::Interrupts::init(); }
    // One engine frame: callbacks at its start, the wiper at its end.
    void frame()
    {
        // Callbacks run before postFrame, so a wipe started in this frame takes its first step in
        // the next one.
        dslib::Interrupts::vblankHandler();
        wiper.postFrame();
    }
    // Runs frames until the top screen is ready again; returns the
    // brightness at the start of each of them (after the callbacks).
    std::vector<int> runToEnd(int limit = 100)
    {
        std::vector<int> seen;
        // The limit keeps a wipe that never finishes from hanging the test; 100 is well above the
        // longest case here, 31 frames.
        while (!wiper.isReady(true) && limit-- > 0) {
            dslib::Interrupts::vblankHandler();
            // Sampled between the callbacks and postFrame, so each entry is the result of exactly
            // one callback round.
            seen.push_back(g_screenBrightness);
            wiper.postFrame();
        }
        return seen;
    }
    Wiper wiper;
};

} // namespace

TEST_F(WiperTest, FadeTimelinesForSpeedsAndDelays)
{
    struct Case {
        bool in;
        int effect, speed, delay, start;
        // Steps are 16 / speed rounded up, and each step but the last is held for delay extra
        // frames. Speed 5 with delay 2 takes 4 steps, so 3 * 3 + 1 = 10 callbacks.
        int frames;            // callbacks until the target is reached
        std::vector<int> head; // the first brightness values
        int end;
    };
    // Effect 0 fades to or from -16 and effect 1 to or from 16. A step that would pass the target
    // is clamped: speed 3 gives -15 and then -16, not -18.
    const Case cases[] = {
        {false, 0, 1, 0, 0, 16, {-1, -2, -3}, -16},
        {false, 0, 3, 0, 0, 6, {-3, -6, -9, -12, -15, -16}, -16},
        {false, 1, 1, 0, 0, 16, {1, 2}, 16},
        {false, 0, 1, 1, 0, 31, {-1, -1, -2, -2, -3}, -16},
        {false, 1, 5, 2, 0, 10, {5, 5, 5, 10, 10, 10, 15}, 16},
        {true, 1, 1, 0, 16, 16, {15, 14}, 0},
        {true, 0, 4, 0, -16, 4, {-12, -8, -4, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.effect << " in " << c.in << " speed " << c.speed << " delay "
                                        << c.delay);
        Wiper::ms_wipeFrameDelay[1] = 0;
        DSLIBI_SetScreenBrightness(c.start);
        ASSERT_TRUE(c.in ? wiper.wipeIn(c.effect, true, nullptr, c.speed, c.delay)
                         : wiper.wipeOut(c.effect, true, nullptr, c.speed, c.delay));
        // A wipe that is only queued does not count as busy, so without the postFrame below
        // runToEnd would return at once with nothing recorded.
        EXPECT_TRUE(wiper.isReady(true)) << "queued, not yet started";
        wiper.postFrame(); // frame N's post-frame step starts it
        EXPECT_FALSE(wiper.isReady(true));
        const std::vector<int> seen = runToEnd();
        ASSERT_EQ(int(seen.size()), c.frames);
        for (size_t i = 0; i < c.head.size(); ++i)
            EXPECT_EQ(seen[i], c.head[i]) << i;
        // The head lists only the first values of long fades, so the last one is checked on its
        // own.
        EXPECT_EQ(seen.back(), c.end);
        EXPECT_TRUE(wiper.isEmpty());
    }
}

TEST_F(WiperTest, ReadinessAcrossTheFramesOfAFade)
{
    EXPECT_TRUE(wiper.wipeOut(0, true, nullptr, 1, 0));
    frame(); // frame N: started in its post-frame step
    // These 15 callbacks bring the brightness from -1 to -15, one short of the target.
    for (int i = 1; i < 16; ++i) {
        frame();
        EXPECT_FALSE(wiper.isReady(true)) << i;
        // A running wipe-out makes only the wipe-out query report busy; the wipe-in query stays
        // ready.
        EXPECT_FALSE(wiper.isWipeOutReady(true));
        EXPECT_TRUE(wiper.isWipeInReady(true));
    }
    frame(); // frame N + 16 reaches the target
    EXPECT_EQ(g_screenBrightness, -16);
    EXPECT_TRUE(wiper.isReady(true));
    EXPECT_TRUE(wiper.isReady(false));
}

TEST_F(WiperTest, QueuedWipesRunOneAfterTheOther)
{
    // At speed 8 each wipe needs two callbacks to cover the 16 levels.
    ASSERT_TRUE(wiper.wipeOut(0, true, nullptr, 8, 0));
    ASSERT_TRUE(wiper.wipeIn(0, true, nullptr, 8, 0));
    wiper.postFrame();
    // Starting a wipe takes it out of the queue, so only the second one is still counted.
    EXPECT_EQ(wiper.queued(true), 1u);
    EXPECT_TRUE(wiper.isEffectActive(0, true));
    dslib::Interrupts::vblankHandler();
    EXPECT_EQ(g_screenBrightness, -8);
    dslib::Interrupts::vblankHandler();
    EXPECT_EQ(g_screenBrightness, -16);
    wiper.postFrame(); // the first finished this frame: the second starts now
    EXPECT_EQ(wiper.queued(true), 0u);
    // A wipe-in is identified by its effect number plus WIPE_IN, which keeps it apart from the
    // wipe-out of the same effect.
    EXPECT_TRUE(wiper.isEffectActive(0 + Wiper::WIPE_IN, true));
    EXPECT_FALSE(wiper.isEffectActive(0, true));
    dslib::Interrupts::vblankHandler();
    EXPECT_EQ(g_screenBrightness, -8);
    dslib::Interrupts::vblankHandler();
    EXPECT_EQ(g_screenBrightness, 0);
    // Readiness returns in the callback that reaches the target; no postFrame has run since.
    EXPECT_TRUE(wiper.isReady(true));
}

TEST_F(WiperTest, OtherEffectsLeaveBrightnessAndFinishAtOnce)
{
    dslib::FileMan fileMan;
    dslib::FileMan* previous = theDSLib->fileMan;
    theDSLib->fileMan = &fileMan;
    const std::uint8_t table[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(fileMan.registerRamFile("/wipe.bin", table, sizeof table));
    // The name has no leading slash although the file was registered with one, and the read still
    // succeeds. The 5 and 2 show up below as the target and extra of the queued wipe.
    const Wiper::WindowData window{5, 2, "wipe.bin"};
    for (int effect : {2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(effect);
        // 3 is neither the rest level nor the end of a fade, so an effect that wrote any of those
        // would be noticed.
        DSLIBI_SetScreenBrightness(3);
        // Only effect 3 needs window data; it is refused when the pointer is null.
        ASSERT_TRUE(wiper.wipeOut(effect, true, effect == 3 ? &window : nullptr, 1, 0));
        wiper.postFrame();
        EXPECT_FALSE(wiper.isReady(true));
        frame();
        EXPECT_TRUE(wiper.isReady(true));
        EXPECT_EQ(g_screenBrightness, 3);
        EXPECT_TRUE(wiper.isEmpty());
    }
    // The window file is read when the wipe is queued and freed when it ends.
    ASSERT_TRUE(wiper.wipeIn(3, true, &window, 1, 0));
    EXPECT_NE(wiper.state(0).buffer, nullptr);
    EXPECT_EQ(wiper.state(0).current, 0);
    EXPECT_EQ(wiper.state(0).target, 5);
    EXPECT_EQ(wiper.state(0).extra, 2);
    wiper.postFrame();
    frame();
    EXPECT_EQ(wiper.state(0).buffer, nullptr);
    theDSLib->fileMan = previous;
}

TEST_F(WiperTest, RefusesWhatCouldNeverRunAndNeverOverwritesTheQueue)
{
    // The accepted effect numbers are 0 to 8, so 9 is the first one past the end.
    EXPECT_FALSE(wiper.wipeOut(9, true, nullptr, 1, 0));
    EXPECT_FALSE(wiper.wipeIn(200, true, nullptr, 1, 0));
    EXPECT_FALSE(wiper.wipeOut(-1, true, nullptr, 1, 0));
    EXPECT_FALSE(wiper.wipeOut(3, true, nullptr, 1, 0));  // window without data
    EXPECT_FALSE(wiper.wipeOut(0, false, nullptr, 1, 0)); // bottom screen
    EXPECT_TRUE(wiper.isEmpty());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(wiper.wipeOut(1, true, nullptr, 16, 0)) << i;
    // The queue holds four wipes per screen. The fifth is turned down and the four waiting ones
    // stay as they are.
    EXPECT_FALSE(wiper.wipeOut(0, true, nullptr, 16, 0));
    EXPECT_EQ(wiper.queued(true), 4u);
    // All four run in order, and each frees its state.
    for (int i = 0; i < 8; ++i)
        frame();
    // At speed 16 each wipe needs one callback, and the postFrame of that same frame starts the
    // next. Five frames are enough for all four; the rest run idle.
    EXPECT_TRUE(wiper.isEmpty());
    EXPECT_EQ(wiper.queued(true), 0u);
    // The refused wipe was effect 0, so a value of -16 here would mean that it had run after all.
    EXPECT_EQ(g_screenBrightness, 16);
}

TEST_F(WiperTest, WaitsForAFreeCallbackSlot)
{
    // These handlers use up the callback slots. A wipe needs a slot to start, so postFrame has to
    // leave it queued and try again later.
    for (int i = 0; i < 12; ++i)
        dslib::Interrupts::addVBlankHandler([](void*) { return true; }, nullptr);
    ASSERT_TRUE(wiper.wipeOut(0, true, nullptr, 16, 0));
    wiper.postFrame();
    EXPECT_EQ(wiper.queued(true), 1u);
    // Ready does not mean that the wipe has run: one waiting for a slot reports ready as well, and
    // only the queue count tells them apart.
    EXPECT_TRUE(wiper.isReady(true));
    dslib::Interrupts::removeAllVBlankHandlers();
    wiper.postFrame();
    EXPECT_EQ(wiper.queued(true), 0u);
    frame();
    EXPECT_EQ(g_screenBrightness, -16);
}

TEST(WiperTables, HBlankLinesClampAndCircleSpans)
{
    std::uint16_t table[192];
    // An entry holds the right edge in its low byte and the left edge in its high byte. Here 1000
    // is clamped to the last column and -5 to 0, and the clamped right edge is returned.
    EXPECT_EQ(Wiper::createHBlankLine(table, 1000, -5, 10), dslib::LCD_WIDTH - 1);
    EXPECT_EQ(table[10], (dslib::LCD_WIDTH - 1) | (0 << 8));
    EXPECT_EQ(Wiper::createHBlankLine(table, 400, 3, 500), 400); // off screen: untouched
    // Radius 0 and radius 200 both return 1, while a circle that fits returns 0.
    EXPECT_EQ(Wiper::createHBlankCircle(table, 100, 90, 0), 1);
    EXPECT_EQ(Wiper::createHBlankCircle(table, 100, 90, 200), 1);
    EXPECT_EQ(Wiper::createHBlankCircle(table, 100, 90, 20), 0);
    EXPECT_EQ(table[0], 0xFFFF);
    EXPECT_EQ(table[90], 120 | (80 << 8));
    // The top line of the circle is a short span centred on x = 100.
    EXPECT_EQ((table[70] & 0xFF) + (table[70] >> 8), 200);
    // Together with the sum of 200, this keeps both edges within 10 columns of the centre.
    EXPECT_LT((table[70] & 0xFF) - 100, 10);
}

} // namespace wiper_test
