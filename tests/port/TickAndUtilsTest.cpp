/*
 * Checks the microsecond tick and its conversions, two string helpers, the sound and music driver
 * calls, and the frame time. The tick, the music volume and the frame time are process-wide state:
 * the tests for the last two put back the value they began with, and the tick test relies on the
 * low half changing only when the full tick is read.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <climits>
#include <string>

#include "dslib/core/RootObject.h"
#include "port/Drivers.h"
#include "port/FrameTime.h"
#include "port/StdUtils.h"
#include "port/Tick.h"

namespace tick_and_utils_test {

TEST(Tick, ConversionsTruncate)
{
    // One tick is a microsecond, so 16 ms are 16 * 1000 ticks.
    EXPECT_EQ(OS_MilliSecondsToTicks(16), 16000u);
    const struct {
        // Fractions are dropped, not rounded: 1999 ticks are 1 ms and 999999 are still 0 s. The
        // last case no longer fits 32 bits, so its 32-bit microseconds wrap to 5000000123 -
        // 4294967296 = 705032827, while its seconds and milliseconds still fit.
        uint64_t ticks, seconds, millis;
    } cases[] = {{1999, 0, 1}, {999999, 0, 999}, {1000000, 1, 1000}, {5000000123ull, 5000, 5000000}};
    for (const auto& c : cases) {
        EXPECT_EQ(OS_TicksToSeconds(c.ticks), c.seconds);
        EXPECT_EQ(OS_TicksToSeconds32(c.ticks), uint32_t(c.seconds));
        EXPECT_EQ(OS_TicksToMilliSeconds(c.ticks), c.millis);
        EXPECT_EQ(OS_TicksToMilliSeconds32(c.ticks), uint32_t(c.millis));
        EXPECT_EQ(OS_TicksToMicroSeconds(c.ticks), c.ticks);
        EXPECT_EQ(OS_TicksToMicroSeconds32(c.ticks), uint32_t(c.ticks));
    }
}

TEST(Tick, CountsMonotonicMicrosecondsAndKeepsTheLastRead)
{
    OS_InitTick();
    const auto monotonicMicroseconds = [] {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
    };
    // The tick is the monotonic clock in microseconds: read between two
    // readings of it, however long the machine kept this thread waiting.
    const uint64_t before = monotonicMicroseconds();
    const OSTick a = OS_GetTick();
    const uint64_t after = monotonicMicroseconds();
    EXPECT_GE(a, before);
    EXPECT_LE(a, after);
    EXPECT_EQ(DSLIBI_TickCount, a);
    EXPECT_EQ(OS_GetTickLo(), uint32_t(a));
    // 2000000 ns are 2 ms, hence the least difference of 2000 ticks expected below.
    struct timespec pause = {0, 2000000};
    nanosleep(&pause, nullptr);
    EXPECT_EQ(OS_GetTickLo(), uint32_t(a)); // no new clock read
    const OSTick b = OS_GetTick();
    EXPECT_GE(b - a, 2000u);
}

TEST(StdUtils, StrLCpy)
{
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // The result is the source's full length, not the number copied: 10 for a buffer of 4 tells
    // the caller that the text was cut to three characters and a terminator.
    EXPECT_EQ(STD_StrLCpy(buffer, "0123456789", sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "012");
    EXPECT_EQ(STD_StrLCpy(buffer, "ab", sizeof buffer), 2u);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(STD_StrLCpy(buffer, nullptr, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
    // A marker that shows that a size of 0 writes nothing, not even the terminator, while the
    // length is still returned.
    buffer[0] = 'q';
    EXPECT_EQ(STD_StrLCpy(buffer, "abc", 0), 3u);
    EXPECT_EQ(buffer[0], 'q');
}

TEST(StdUtils, Cltoa)
{
    // Bases 2 to 36 are the usable range; 1 and 37 give an empty text. The most negative long is
    // included because its magnitude does not fit a positive long; its text here assumes a 64-bit
    // long.
    const struct {
        long value;
        int base;
        const char* text;
    } cases[] = {
        {0, 10, "0"},
        {255, 16, "ff"},
        {-10, 10, "-10"},
        {5, 2, "101"},
        {35, 36, "z"},
        {5, 1, ""},
        {5, 37, ""},
        {-2147483648L, 10, "-2147483648"},
        {LONG_MIN, 16, "-8000000000000000"},
    };
    for (const auto& c : cases) {
        // Base 2 would need the most room: 64 digits, a sign and the terminator.
        char text[80];
        char* end = cltoa(c.value, text, c.base);
        EXPECT_STREQ(text, c.text) << c.value << " base " << c.base;
        // The returned pointer is at the terminator, so a caller can append there without
        // measuring the text.
        EXPECT_EQ(end, text + std::string(c.text).size());
        EXPECT_EQ(*end, 0);
    }
    char text[8];
    ltoa(-7, text, 10);
    EXPECT_STREQ(text, "-7");
}

TEST(Drivers, DoNothingButKeepTheMusicVolume)
{
    // Expects the start value of 32, which is why the test sets it again at its end.
    EXPECT_EQ(DSLIBI_MusicDriverGetVolume(), 32u);
    DSLIBI_MusicDriverSetVolume(7);
    EXPECT_EQ(DSLIBI_MusicDriverGetVolume(), 7u);
    DSLIBI_SoundDriverInit();
    DSLIBI_SoundDriverPlaySound(1, 2, 3, 0, 0);
    EXPECT_FALSE(DSLIBI_SoundDriverIsSoundPlaying(1));
    DSLIBI_MusicDriverPlaySong(true);
    EXPECT_FALSE(DSLIBI_MusicDriverIsPlaying());
    DSLIBI_MusicDriverSetVolume(32);
}

TEST(FrameTime, IsTheRootObjectsFrameTime)
{
    const uint8_t saved = dslib::RootObject::ms_frameTime;
    dslib::RootObject::ms_frameTime = 3;
    EXPECT_EQ(NCT_getFrameTime(), 3);
    dslib::RootObject::ms_frameTime = saved;
}

} // namespace tick_and_utils_test
