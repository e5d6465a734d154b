/*
 * Feeds the FLC player shortened, altered and random animation data, and checks that a refused
 * file leaves it idle while an accepted one can be stepped. The bytes come from sample() or
 * std::rand(), go into a fresh TestPlayer from memory or by path as a RAM file, and then run
 * through playOut(). Opening by path goes through the global table, so the fixture puts its own
 * file manager there for the length of each test.
 */
#include "FlcTestUtil.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/FileMan.h"
#include "support/Mutations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace flc_robustness_test {

using namespace flctest;

namespace {

// A small animation using every chunk kind, the base of the mutations.
std::vector<std::uint8_t> sample()
{
    // pattern() alternates runs and noise in blocks of 16 by 8, so 24 by 10 cuts through two
    // blocks of each kind.
    const int w = 24, h = 10;
    const auto a = pattern(w, h, 1), b = pattern(w, h, 2), c = pattern(w, h, 3);
    FlcWriter flc(w, h);
    flc.frame(0).palette(0, rampPalette()).byteRun(a);
    // A delta holds only the change from the picture before it, so the order a, b, c must match
    // the frames already written.
    flc.frame(0).byteDelta(a, b);
    flc.frame(0).wordDelta(b, c);
    flc.frame(0).black().literal(a);
    flc.frame(0).palette({{3, {Rgb{1, 2, 3}}}}, 11);
    return flc.build();
}

// Plays until the animation ends, at most a few hundred steps.
void playOut(TestPlayer& player)
{
    // The cap ends the loop even for an animation that keeps repeating; 40 steps are about 0.67 s
    // on the player's clock.
    for (int i = 0; i < 40 && player.isAnimPlaying(); ++i)
        player.step();
}

class FLCRobustnessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureMemory();
        theDSLib->fileMan = &files;
    }
    // The file manager dies with the fixture, so the global table must not keep its address.
    void TearDown() override { theDSLib->fileMan = nullptr; }
    dslib::FileMan files;
};

} // namespace

TEST_F(FLCRobustnessTest, TruncatedFilesNeverCrash)
{
    const auto full = sample();
    {
        // The unchanged file opens and plays.
        TestPlayer player;
        ASSERT_TRUE(player.openFLC(full.data(), full.size(), 1));
        EXPECT_TRUE(player.isAnimPlaying());
        playOut(player);
    }
    // Every third length from the empty file upwards; the full length is never reached, so each
    // file here lacks at least its last byte.
    for (std::size_t n = 0; n < full.size(); n += 3) {
        std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        {
            TestPlayer player;
            if (player.openFLC(cut.data(), cut.size(), 1))
                playOut(player);
            else
                EXPECT_FALSE(player.isAnimPlaying()) << "a refused file plays nothing";
        }
        {
            const std::string path = "/cut" + std::to_string(n) + ".flc";
            ASSERT_TRUE(files.registerRamFile(path, cut.data(), static_cast<std::uint32_t>(cut.size())));
            TestPlayer player;
            if (player.openFLC(path, 1)) playOut(player);
            files.unregisterRamFile(path);
        }
    }
}

TEST_F(FLCRobustnessTest, DamagedFilesAreRefusedOrPlayed)
{
    int round = 0;
    testsupport::checkVariants(sample(), [&](std::vector<std::uint8_t>& bytes, bool control) {
        TestPlayer player;
        // 4 and 3 share no factor, so both ways of opening meet all three loop values within 12
        // rounds: rounds 0, 4 and 8 stream with loopFrame 0, 1 and 2.
        const bool streamed = round % 4 == 0;
        const auto loopFrame = static_cast<unsigned char>(round % 3);
        ++round;
        bool open = false;
        if (streamed) {
            EXPECT_TRUE(files.registerRamFile("/fuzz.flc", bytes.data(), static_cast<std::uint32_t>(bytes.size())));
            open = player.openFLC(std::string("/fuzz.flc"), loopFrame);
        } else {
            open = player.openFLC(bytes.data(), bytes.size(), loopFrame);
        }
        // A control variant must still read as the sample: 24 by 10, with one frame for each of
        // its five frame() calls.
        if (control) {
            EXPECT_EQ(player.getWidth(), 24);
            EXPECT_EQ(player.getHeight(), 10);
            EXPECT_EQ(player.getFrameCount(), 5);
        }
        if (open)
            playOut(player);
        else
            EXPECT_FALSE(player.isAnimPlaying()) << "a refused file plays nothing";
        if (streamed) files.unregisterRamFile("/fuzz.flc");
        return open;
    });
}

TEST_F(FLCRobustnessTest, NoiseBehindAValidMagicNeverCrashes)
{
    // A fixed seed repeats the same noise on every run with the same C library, so a failing round
    // can be reproduced.
    std::srand(1234);
    for (int round = 0; round < 500; ++round) {
        std::vector<std::uint8_t> bytes(128 + static_cast<std::size_t>(std::rand() % 400));
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(std::rand());
        // The magic is little-endian, 0xAF12. Without it the noise would be turned away at the
        // header and never reach the chunk decoders.
        bytes[4] = 0x12;
        bytes[5] = 0xAF;
        // Bytes 9 and 11 are the high halves of the 16-bit width and height, so each side stays at
        // 255 or less.
        bytes[9] = 0; // keep the picture small
        bytes[11] = 0;
        TestPlayer player;
        if (player.openFLC(bytes.data(), bytes.size(), 0xFF))
            playOut(player);
        else
            EXPECT_FALSE(player.isAnimPlaying()) << "a refused file plays nothing";
    }
}

} // namespace flc_robustness_test
