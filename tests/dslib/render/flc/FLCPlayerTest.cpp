/*
 * Builds small FLI and FLC animations in memory, plays them, and compares the indexed picture, the
 * palette and the texture with what was put in. A test writes frames with FlcWriter, opens the
 * bytes in a TestPlayer and then steps it; opening alone shows nothing, as the first frame arrives
 * with the first step. Delays are written in milliseconds and checked in steps, one for each
 * engine frame. Damaged data must leave the player broken and stopped, with the last good picture
 * in place. The streaming tests read the same kind of bytes through the global file manager, which
 * their fixture sets and clears.
 */
#include "FlcTestUtil.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/FileMan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace flc_player_test {

using namespace flctest;

namespace {

// Changes a few rectangles, with gaps longer than a packet's skip byte.
std::vector<std::uint8_t> edit(std::vector<std::uint8_t> p, int w, int h, unsigned seed)
{
    // Rows 3, 40, 77 and so on are touched and the 36 between them left alone, so a delta also has
    // rows to skip. In a row of 320, columns 6 to 299 stay the same: 294 pixels, more than the 255
    // one skip byte can express.
    for (int y = 3; y < h; y += 37)
        for (int x : {1, 2, 3, 4, 5, 300, 301, 318, w - 1})
            if (x < w) p[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(seed + x + y);
    return p;
}

// Checks the decoded indices first and then the texture made from them, so a failure tells which
// stage went wrong. An ASSERT here leaves only this helper, and the calling test carries on.
void expectShows(const TestPlayer& player, const std::vector<std::uint8_t>& picture, const std::vector<Rgb>& palette,
                 const char* what)
{
    const int w = player.getWidth(), h = player.getHeight();
    ASSERT_EQ(0, std::memcmp(player.getPicture(), picture.data(), picture.size())) << what;
    const std::uint16_t* tex = player.getTextureImage();
    // Texture rows are as wide as the texture, not the picture: 512 texels apart for a picture 320
    // wide.
    const unsigned tw = player.getTextureWidth();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The texture is stored bottom-up: the first row is the last texture row.
            const std::uint16_t got = tex[static_cast<std::size_t>(h - 1 - y) * tw + x];
            ASSERT_EQ(got, texel(palette[picture[static_cast<std::size_t>(y) * w + x]]))
                << what << " at " << x << "," << y;
        }
}

} // namespace

TEST(FLCPlayerTest, TextureIsTheNextPowerOfTwoOfAtLeastEight)
{
    // A size that is already a power of two is kept, as with 256, while 257 goes up to 512 and 9
    // to 16. The two sides are rounded independently, and anything below 8 becomes 8.
    struct Case {
        int w, h;
        unsigned tw, th;
    } cases[] = {{320, 240, 512, 256}, {8, 4, 8, 8}, {1, 1, 8, 8}, {256, 192, 256, 256}, {257, 9, 512, 16}};
    for (const Case& c : cases) {
        FlcWriter flc(static_cast<std::uint16_t>(c.w), static_cast<std::uint16_t>(c.h));
        flc.frame(0).black();
        const auto bytes = flc.build();
        TestPlayer player;
        ASSERT_TRUE(player.openFLC(bytes.data(), 0xFF));
        EXPECT_EQ(player.getTextureWidth(), c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(player.getTextureHeight(), c.th) << c.w << "x" << c.h;
    }
}

// Every chunk kind in turn, in both file kinds: each shown frame holds the
// expected indices and its texture the palette's colours, first row at the
// top of the layer (last texture row), the texels outside the picture zero.
TEST(FLCPlayerTest, GeneratedAnimationDecodesFrameByFrame)
{
    for (bool fli : {false, true}) {
        const int w = 320, h = 240;
        const auto palette = rampPalette();
        const auto p0 = pattern(w, h, 1);
        const auto p1 = edit(p0, w, h, 50);
        const auto p2 = edit(p1, w, h, 90);
        const auto p3 = pattern(w, h, 7);
        const auto black = filled(w, h, 0);
        FlcWriter flc(w, h, fli);
        // Only the first frame carries a palette; the others have to go on using it. Each delta is
        // made against the picture before it, so the frames decode correctly only in this order.
        flc.frame(0).palette(0, palette).byteRun(p0);
        flc.frame(0).byteDelta(p0, p1);
        flc.frame(0).wordDelta(p1, p2);
        flc.frame(0).literal(p3);
        flc.frame(0).black();
        const auto bytes = flc.build();

        TestPlayer player(1);
        ASSERT_TRUE(player.openFLC(bytes.data(), bytes.size(), 0xFF));
        EXPECT_EQ(player.getFrameCount(), 5);
        EXPECT_EQ(player.getSpeed(), fli ? 70u : 70u);
        const std::vector<std::uint8_t>* expected[] = {&p0, &p1, &p2, &p3, &black};
        for (int f = 0; f < 5; ++f) {
            player.step();
            // The counter holds the number of frames taken so far, so it reads 1 while the picture
            // with index 0 is shown.
            EXPECT_EQ(player.getCurrentFrame(), f + 1);
            EXPECT_FALSE(player.isFramePending());
            expectShows(player, *expected[f], palette, fli ? "FLI" : "FLC");
        }
        // The picture fills columns 0 to 319 of rows 0 to 239 in a 512 by 256 texture. Index 320
        // is therefore the first texel to its right, and row 240 the first one above it.
        const std::uint16_t* tex = player.getTextureImage();
        EXPECT_EQ(tex[0 * 512 + 320], 0u) << "right of the picture";
        EXPECT_EQ(tex[240 * 512 + 0], 0u) << "above the picture";
        // The last frame is all index 0, yet its texels must differ from the zero outside the
        // picture.
        EXPECT_EQ(tex[0], texel(palette[0])) << "index 0 is opaque";
        EXPECT_FALSE(player.isBroken());
    }
}

TEST(FLCPlayerTest, WordDeltaWithAnOddWidthSetsTheLastPixel)
{
    const int w = 9, h = 6;
    const auto a = pattern(w, h, 3);
    auto b = a;
    // Words hold two pixels, so four of them cover columns 0 to 7 and the ninth needs the separate
    // last-pixel code. Row 0 changes only there, row 2 changes at both ends, row 5 only in the
    // middle, and the rows between have to be skipped.
    b[0 * w + 8] = 200; // last pixel only
    b[2 * w + 0] = 201;
    b[2 * w + 8] = 202;
    b[5 * w + 4] = 203;
    FlcWriter flc(w, h);
    flc.frame(0).literal(a);
    flc.frame(0).wordDelta(a, b);
    const auto bytes = flc.build();
    TestPlayer player;
    ASSERT_TRUE(player.openFLC(bytes.data(), bytes.size(), 0xFF));
    player.step();
    player.step();
    EXPECT_EQ(0, std::memcmp(player.getPicture(), b.data(), b.size()));
}

TEST(FLCPlayerTest, PalettePacketsSkipsPadAndBothTypes)
{
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    // Eight pixels for the 4 by 2 picture, sent right after the palette in the same frame. If the
    // palette chunk's length were misjudged, the literal would be read from the wrong place and
    // this comparison would fail.
    const auto picture = std::vector<std::uint8_t>{0, 1, 5, 6, 7, 255, 3, 2};
    struct Case {
        const char* name;
        // Each packet is a skip and its colours, and the skip counts from the entry after the
        // previous packet. In the second case red goes to entry 1, the next entry is 2, and a skip
        // of 3 leads to 5. The entries expected as Rgb{} are ones no packet touched.
        std::vector<FlcWriter::PalettePacket> packets;
        std::uint16_t type;
        std::vector<std::pair<int, Rgb>> expect;
    } cases[] = {
        {"skip then colours", {{5, {red, green}}}, 4, {{5, red}, {6, green}, {4, Rgb{}}}},
        {"second packet skips on from the first",
         {{1, {red}}, {3, {blue, green}}},
         11,
         {{1, red}, {5, blue}, {6, green}, {2, Rgb{}}}},
        {"count 0 is all 256 from entry 0", {{7, rampPalette()}}, 4, {{0, Rgb{0, 255, 0}}, {255, rampPalette()[255]}}},
        {"odd length takes a pad byte", {{255, {blue}}}, 4, {{255, blue}}},
    };
    for (const Case& c : cases) {
        FlcWriter flc(4, 2);
        flc.frame(0).palette(c.packets, c.type).literal(picture); // the literal follows any pad byte
        const auto bytes = flc.build();
        TestPlayer player;
        ASSERT_TRUE(player.openFLC(bytes.data(), bytes.size(), 0xFF));
        player.step();
        EXPECT_FALSE(player.isBroken()) << c.name;
        EXPECT_EQ(0, std::memcmp(player.getPicture(), picture.data(), picture.size())) << c.name;
        for (const auto& [index, rgb] : c.expect) {
            const std::uint8_t* got = player.getPalette() + 3 * index;
            EXPECT_EQ((Rgb{got[0], got[1], got[2]}.r), rgb.r) << c.name << " entry " << index;
            EXPECT_EQ(got[1], rgb.g) << c.name << " entry " << index;
            EXPECT_EQ(got[2], rgb.b) << c.name << " entry " << index;
            // The 15-bit form keeps the top five bits of each part, with red lowest and blue
            // highest: pure red gives 0x001F and pure blue 0x7C00.
            EXPECT_EQ(player.getPalette15()[index], (rgb.b >> 3) << 10 | (rgb.g >> 3) << 5 | (rgb.r >> 3));
        }
    }
}

TEST(FLCPlayerTest, BlackChunkAloneShowsOpaqueEntryZero)
{
    FlcWriter flc(8, 4);
    flc.frame(0).palette(0, {Rgb{200, 100, 50}}).literal(pattern(8, 4, 2));
    // The chunk sets all pixels to index 0 and leaves the palette alone, so the result has the
    // colour of entry 0, here not black at all.
    flc.frame(0).black();
    const auto bytes = flc.build();
    TestPlayer player;
    ASSERT_TRUE(player.openFLC(bytes.data(), bytes.size(), 0xFF));
    player.step();
    player.step();
    const std::uint16_t want = texel(Rgb{200, 100, 50});
    // The lowest bit of a texel marks it as opaque; a cleared texel would be 0.
    EXPECT_EQ(want & 1, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(player.getTextureImage()[y * 8 + x], want);
}

// Frames change after their own delay, counted in engine frames; the first
// frame after an open shows at once.
TEST(FLCPlayerTest, FrameDelaysInEngineFrames)
{
    // A delay of 100 ms is 6 engine frames and 50 ms is 3. The counter reads 1 after the first
    // step and 2 after the second, then moves on every sixth step, at 8 and 14, or every third, at
    // 5 and 8. A delay of 0 moves it on with each step.
    struct Case {
        std::uint16_t delayMs;
        std::vector<int> frameAfterStep; // current frame after steps 1, 2, ...
    } cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {100, {1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4}},
        {50, {1, 2, 2, 2, 3, 3, 3, 4}},
    };
    for (const Case& c : cases) {
        FlcWriter flc(8, 8);
        // Ten frames are more than the longest list reaches, so neither the end nor a loop comes
        // into the timing.
        for (int f = 0; f < 10; ++f)
            flc.frame(c.delayMs).literal(filled(8, 8, static_cast<std::uint8_t>(f)));
        const auto bytes = flc.build();
        TestPlayer player;
        ASSERT_TRUE(player.openFLC(bytes.data(), bytes.size(), 0xFF));
        std::vector<int> got;
        for (std::size_t i = 0; i < c.frameAfterStep.size(); ++i) {
            player.step();
            got.push_back(player.getCurrentFrame());
        }
        EXPECT_EQ(got, c.frameAfterStep) << "delay " << c.delayMs;
    }
}

namespace {

// The frame numbers shown, one per step, for a 10-frame animation of delay 0
// whose frames are filled with their number.
std::vector<int> shownFrames(TestPlayer& player, int steps)
{
    std::vector<int> shown;
    for (int i = 0; i < steps; ++i) {
        player.step();
        // One pixel is enough, because a frame is filled with its own number. A player that has
        // stopped keeps its picture, so its last number repeats.
        shown.push_back(player.getPicture()[0]);
    }
    return shown;
}

std::vector<std::uint8_t> numberedFrames(std::uint16_t delayMs)
{
    FlcWriter flc(8, 8);
    for (int f = 0; f < 10; ++f)
        flc.frame(delayMs).literal(filled(8, 8, static_cast<std::uint8_t>(f)));
    return flc.build();
}

} // namespace

TEST(FLCPlayerTest, LoopFrameReplaysFromThatFrame)
{
    const auto bytes = numberedFrames(0);
    TestPlayer player;
    ASSERT_TRUE(player.openFLC(bytes.data(), bytes.size(), 2));
    EXPECT_TRUE(player.isLooping());
    // The loop frame counts from 0: after 9 comes 2, then eight frames for each further round. The
    // frames are literals, so going back to 2 does not depend on the picture left by 9.
    const std::vector<int> want = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3};
    EXPECT_EQ(shownFrames(player, 20), want);
    EXPECT_TRUE(player.isAnimPlaying());
}

TEST(FLCPlayerTest, WithoutLoopPlayingEndsOnceTheLastDelayHasPassed)
{
    const auto bytes = numberedFrames(100); // 6 engine frames each
    TestPlayer player;
    ASSERT_TRUE(player.openFLC(bytes.data(), bytes.size(), 0xFF));
    EXPECT_FALSE(player.isLooping());
    int steps = 0;
    // The limit of 1000 ends the test with a wrong count instead of hanging if the player never
    // stops.
    while (player.isAnimPlaying() && steps < 1000) {
        player.step();
        ++steps;
    }
    EXPECT_EQ(player.getPicture()[0], 9);
    // Frame 0 shows on step 1 and each later one six steps after the one before, so frame 9 is due
    // at 1 + 9 * 6 = 55, and its own delay brings the total to 61.
    EXPECT_EQ(player.getCurrentFrame(), 10);
    // Frame 9 shows at step 55 and stays for its 100 ms.
    EXPECT_EQ(steps, 61);
}

TEST(FLCPlayerTest, EachPlayerKeepsItsOwnDelay)
{
    const auto slow = numberedFrames(100), fast = numberedFrames(0);
    TestPlayer a, b;
    ASSERT_TRUE(a.openFLC(slow.data(), slow.size(), 0xFF));
    ASSERT_TRUE(b.openFLC(fast.data(), fast.size(), 0xFF));
    // The two players are stepped in turn, so a timer shared between them would let the fast one
    // hurry the slow one. After seven steps the slow player has just reached frame 1 and the fast
    // one frame 6.
    for (int i = 0; i < 7; ++i) {
        a.step();
        b.step();
    }
    EXPECT_EQ(a.getPicture()[0], 1);
    EXPECT_EQ(b.getPicture()[0], 6);
}

TEST(FLCPlayerTest, OpenRefusesUnknownMagicAndKeepsThePicture)
{
    FlcWriter flc(8, 8);
    flc.frame(0).literal(filled(8, 8, 4));
    auto bytes = flc.build();
    TestPlayer player;
    ASSERT_TRUE(player.openFLC(bytes.data(), bytes.size(), 0xFF));
    player.step();
    auto bad = bytes;
    // Offset 4 is the low byte of the file's magic number, behind the 4-byte file size.
    bad[4] = 0x34;
    EXPECT_FALSE(player.openFLC(bad.data(), bad.size(), 0xFF));
    EXPECT_FALSE(player.openFLC(bytes.data(), 100, 0xFF)) << "shorter than its header";
    // Both refusals must come before anything of the open animation is replaced, so the 4 drawn
    // earlier is still there.
    EXPECT_EQ(player.getPicture()[0], 4);
    // A new size makes a new buffer.
    FlcWriter other(16, 8);
    other.frame(0).literal(filled(16, 8, 9));
    const auto bytes2 = other.build();
    ASSERT_TRUE(player.openFLC(bytes2.data(), 0xFF));
    // The new animation is open, but no frame has been taken until the next step.
    EXPECT_EQ(player.getCurrentFrame(), 0);
    player.step();
    EXPECT_EQ(player.getTextureWidth(), 16u);
    EXPECT_EQ(player.getPicture()[16 * 8 - 1], 9);
}

// Malformed data stops the animation with a message and never writes
// outside the picture or reads outside the data.
TEST(FLCPlayerTest, MalformedChunksStopPlaying)
{
    using Bytes = FlcWriter::Bytes;
    // The sums behind some cases, for a picture of 8 by 4: palette entries 250 + 10 go past 256; a
    // byte delta from row 2 over 3 rows reaches row 4, when the last is 3; skipping 6 pixels and
    // writing 5 ends at 11 in a row of 8; skipping 6 and writing two words ends at 10. The literal
    // brings 10 of the 32 bytes needed.
    struct Case {
        const char* name;
        std::uint16_t type;
        // Two-byte values are stored low byte first. 0xFE, 0xFF is a first row of -2; 0xF0, 0xFF
        // is -16, a skip of 16 rows where there are only 4; 0xF8, 0xFF skips 8 rows before the
        // last-pixel code.
        Bytes data;
    } cases[] = {
        {"palette past entry 255", 4, {1, 0, 250, 10}},
        {"palette colours past the chunk", 4, {1, 0, 0, 4, 1, 2, 3}},
        {"byte run past the picture", 15, {0, 100, 1, 0, 100, 1, 0, 100, 1, 0, 100, 1}},
        {"byte run short", 15, {0, 2, 1}},
        {"literal short", 16, Bytes(10, 1)},
        {"byte delta rows below the picture", 12, {2, 0, 3, 0, 0, 0, 0}},
        {"byte delta negative first row", 12, {0xFE, 0xFF, 1, 0, 0}},
        {"byte delta beyond the row", 12, {0, 0, 1, 0, 1, 6, 5, 1, 2, 3, 4, 5}},
        {"word delta row skip below", 7, {1, 0, 0xF0, 0xFF, 1, 0, 0, 1, 1, 1}},
        {"word delta beyond the row", 7, {1, 0, 1, 0, 6, 2, 1, 1, 1, 1}},
        {"word delta last pixel below", 7, {2, 0, 0xF8, 0xFF, 0x05, 0x80}},
    };
    for (const Case& c : cases) {
        FlcWriter flc(8, 4);
        flc.frame(0).black().raw(c.type, c.data);
        flc.frame(0).black();
        const auto bytes = flc.build();
        TestPlayer player;
        ASSERT_TRUE(player.openFLC(bytes.data(), bytes.size(), 0xFF));
        // Steps on past the second frame, which is valid, to show that a broken player does not
        // pick up again there.
        for (int i = 0; i < 5; ++i)
            player.step();
        EXPECT_TRUE(player.isBroken()) << c.name;
        EXPECT_FALSE(player.isAnimPlaying()) << c.name;
        // A frame is counted only when all its chunks decode. The black chunk before the bad one
        // was fine, but the count stays at 0.
        EXPECT_EQ(player.getCurrentFrame(), 0) << c.name;
    }
}

TEST(FLCPlayerTest, ChunkAndFrameSizesAreChecked)
{
    FlcWriter flc(8, 4);
    flc.frame(0).black().raw(99, {1, 2, 3, 4});
    auto bytes = flc.build();
    {
        auto bad = bytes; // the second chunk claims more than the frame holds
        // The file header takes 128 bytes, the frame header 16 and the empty black chunk 6, so
        // this is the low byte of the second chunk's size.
        bad[128 + 16 + 6] = 200;
        TestPlayer player;
        ASSERT_TRUE(player.openFLC(bad.data(), bad.size(), 0xFF));
        player.step();
        EXPECT_TRUE(player.isBroken());
    }
    {
        auto bad = bytes; // the frame claims more than the file holds
        // The frame's size is the first field of its header, which follows the file header
        // directly.
        bad[128] = 0xF0;
        TestPlayer player;
        ASSERT_TRUE(player.openFLC(bad.data(), bad.size(), 0xFF));
        player.step();
        EXPECT_TRUE(player.isBroken());
    }
    {
        TestPlayer player; // an unknown chunk is skipped by its size
        ASSERT_TRUE(player.openFLC(bytes.data(), bytes.size(), 0xFF));
        player.step();
        EXPECT_FALSE(player.isBroken());
        EXPECT_EQ(player.getCurrentFrame(), 1);
    }
}

namespace {

class FLCStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureMemory();
        // Streaming opens find their files through this global. It points at a member of the
        // fixture, so TearDown clears it before that member goes away.
        theDSLib->fileMan = &files;
    }
    void TearDown() override { theDSLib->fileMan = nullptr; }
    void add(const std::string& path, const std::vector<std::uint8_t>& bytes)
    {
        // The registered file is given a pointer into this copy, not the caller's vector, so the
        // entry in keep must stay for as long as the file may be read.
        keep.push_back(bytes);
        ASSERT_TRUE(files.registerRamFile(path, keep.back().data(), static_cast<std::uint32_t>(bytes.size())));
    }
    dslib::FileMan files;
    std::vector<std::vector<std::uint8_t>> keep;
};

} // namespace

TEST_F(FLCStreamTest, StreamedAnimationPlaysAndLoopsLikeOneInMemory)
{
    // Room for the entries is made first, so adding a second file does not reallocate the list
    // while the first is in use.
    keep.reserve(4);
    add("/anim/numbers.flc", numberedFrames(0));
    TestPlayer player;
    // A failed open must leave the player fit for the next one.
    EXPECT_FALSE(player.openFLC(std::string("/anim/missing.flc"), 0xFF));
    ASSERT_TRUE(player.openFLC(std::string("/anim/numbers.flc"), 7));
    EXPECT_TRUE(player.isStreaming());
    // Looping to 7 in a stream means seeking back: after 9 come 7, 8, 9 and then 7 again.
    const std::vector<int> want = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 7, 8, 9, 7};
    EXPECT_EQ(shownFrames(player, 14), want);

    // A truncated stream shows what it has and stops.
    auto cut = numberedFrames(0);
    // A frame here has a 16-byte header, a 6-byte chunk header and 64 pixels, 86 bytes in all.
    // Cutting 70 leaves the last one with its header alone, while frames 0 to 8 stay whole.
    cut.resize(cut.size() - 70);
    add("/anim/cut.flc", cut);
    ASSERT_TRUE(player.openFLC(std::string("/anim/cut.flc"), 0xFF));
    const auto shown = shownFrames(player, 12);
    EXPECT_TRUE(player.isBroken());
    EXPECT_FALSE(player.isAnimPlaying());
    EXPECT_EQ(shown[7], 7);
    // The twelve steps run past the cut, and the picture stays on frame 8, the last that could be
    // read completely.
    EXPECT_EQ(shown.back(), 8);
}

} // namespace flc_player_test
